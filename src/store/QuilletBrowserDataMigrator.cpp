#include "store/QuilletBrowserDataMigrator.h"

#include "platform/foundation/PrivateFolder.h"
#include "store/QuilletManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "store/ItemMover.h"
#include "store/Note.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"
#include "store/RecordStore.h"
#include "store/Task.h"
#include "store/TaskList.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

// "Task {id = …; title: 12 characters; …}", for the log. A title is what the user wrote and never
// goes into a log; its length does.
QString describe(const Record& record) {
  const RecordSchema& s = record.recordSchema();
  QStringList fields;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const FieldSpec& field = s.fields[i];
    const QVariant v = record.value(int(i));
    if (field.type == FieldType::String && field.name != s.primaryKey) {
      fields << QStringLiteral("%1: %2 characters").arg(field.name).arg(v.toString().size());
      continue;
    }
    const QString text = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                         : v.isNull()                        ? QStringLiteral("none")
                                                             : v.toString();
    fields << field.name + QStringLiteral(" = ") + text;
  }
  return s.className + QStringLiteral(" {") + fields.join(QStringLiteral("; ")) + QLatin1Char('}');
}

// An unstored record with every field of `from`, ready to go into another store.
template <class T>
std::shared_ptr<T> detachedCopy(const T& from) {
  auto copy = std::make_shared<T>();
  // Values are copied by index, which works because both records are of type T and share its
  // schema.
  for (size_t i = 0; i < from.recordSchema().fields.size(); ++i) copy->setValue(int(i), from.value(int(i)));
  return copy;
}

// Overload resolution prefers this function to the template for a TaskList, so copyRecords() gets
// lists together with their tasks. The explicit <TaskList> in the body selects the template for
// the plain fields; without it the function would call itself forever. Each task is copied too, so
// the new list holds no record of the older store.
std::shared_ptr<TaskList> detachedCopy(const TaskList& from) {
  auto copy = detachedCopy<TaskList>(from);
  for (const auto& task : from.tasks()) copy->appendTask(detachedCopy(*task));
  return copy;
}

// Copies every record of class T, one transaction each, replacing records with the same id.
// True when every one was stored.
template <class T>
bool copyRecords(ObjectStore& from, ObjectStore& to, const char* logPrefix) {
  // One failed record does not stop the loop: the others are still stored, and the false result
  // makes the whole step run again later.
  bool complete = true;
  for (const auto& record : from.objects<T>()) {
    const auto copy = detachedCopy(*record);
    QString error;
    if (to.write([&] { to.addOrUpdate(copy); }, &error)) {
      QLOG_INFO("{}{}", logPrefix, describe(*record));
    } else {
      QLOG_ERROR("the {} {} could not be stored: {}", T::schema().className, record->id(), error);
      complete = false;
    }
  }
  return complete;
}

// Most users never had an older edition: a store that is not there is no error, only one that is
// there and cannot be read.
std::shared_ptr<ObjectStore> openOlder(const QString& path) {
  if (!QFileInfo::exists(path)) return nullptr;
  QString error;
  auto store = ObjectStore::openReadOnly(path, RecordStore::schemas(), &error);
  if (!store) QLOG_ERROR("init(): the older store {} cannot be opened: {}", path, error);
  return store;
}

// The older context notes are re-created through the quillet manager, with file, record and badge.
QuilletBrowserDataMigrator::CreateNote managerCreateNote() {
  // The manager is fetched when a note is re-created, not when this function is built, so
  // constructing the migrator does not need it.
  return [](const QString& bundleID, const QString& docID, const AttributedString& content) {
    return QuilletManager::shared().createNote(bundleID, docID, content);
  };
}

}  // namespace

QuilletBrowserDataMigrator::DatabaseFiles QuilletBrowserDataMigrator::DatabaseFiles::standard() {
  return {URLProvider::oldQLDatabaseFileURL().toLocalFile(), URLProvider::oldQLBDatabaseFileURL().toLocalFile(),
          URLProvider::databaseFileURL().toLocalFile()};
}

QuilletBrowserDataMigrator::QuilletBrowserDataMigrator(UserDefaults& defaults, CreateNote createNote,
                                                       const DatabaseFiles& files)
    : defaults_(defaults), createNote_(std::move(createNote)) {
  oldQLDatabase_ = openOlder(files.oldQLDatabase);
  oldQLBDatabase_ = openOlder(files.oldQLBDatabase);
  QStringList absent;
  for (const QString& path : {files.oldQLDatabase, files.oldQLBDatabase})
    if (!QFileInfo::exists(path)) absent << path;
  if (!absent.isEmpty())
    QLOG_INFO("no store of an older edition at {}; nothing to take over from there",
              absent.join(QStringLiteral(" or ")));
  if (!oldQLDatabase_ && !oldQLBDatabase_) return;
  currentDatabase_ = RecordStore::open(files.currentDatabase);
  if (!currentDatabase_) QLOG_ERROR("init(): the store {} cannot be opened", files.currentDatabase);
}

QuilletBrowserDataMigrator::QuilletBrowserDataMigrator()
    : QuilletBrowserDataMigrator(UserDefaults::standard(), managerCreateNote()) {}

QuilletBrowserDataMigrator& QuilletBrowserDataMigrator::shared() {
  return Shared<QuilletBrowserDataMigrator>::get([] { return new QuilletBrowserDataMigrator; });
}

bool QuilletBrowserDataMigrator::canMigrate() const {
  return currentDatabase_ && (oldQLDatabase_ || oldQLBDatabase_);
}

// The results of the steps are not used here, because the flags carry them to the next start. One
// step's failure therefore neither stops the others nor repeats those already done.
void QuilletBrowserDataMigrator::migrate() {
  QLOG_INFO("Moving old data if needed...");
  if (!defaults_.boolForKey(QLatin1String(DefaultsKeys::HasMovedOldBrowserData))) moveOldNotes();
  if (!defaults_.boolForKey(QLatin1String(DefaultsKeys::hasMigratedTasks))) moveOldTasks();
  if (!defaults_.boolForKey(QLatin1String(DefaultsKeys::hasMigratedTaskLists))) moveOldTaskLists();
  if (!defaults_.boolForKey(QLatin1String(DefaultsKeys::hasMigratedQuillets))) moveOldQuillets();
}

bool QuilletBrowserDataMigrator::finishStep(const char* flag, bool complete) {
  if (!complete) {
    QLOG_ERROR("not every item could be migrated; {} stays unset and the step runs again at the next start", flag);
    return false;
  }
  defaults_.setBool(QLatin1String(flag), true);
  return true;
}

bool QuilletBrowserDataMigrator::moveOldNotes() {
  QLOG_INFO("Moving Old Notes");
  if (!oldQLBDatabase_) {
    QLOG_ERROR("opening the old database file failed; no notes are moved");
    return false;
  }
  // Nothing is logged here because the constructor has already reported that the current store did
  // not open.
  if (!currentDatabase_) return false;
  bool complete = true;
  // Only Failed keeps the flag unset. A Skipped note lets the step finish, so migrate() does not
  // try it again once the flag is set.
  for (const auto& old : oldQLBDatabase_->objects<Note>())
    if (moveOldNote(*old) == Outcome::Failed) complete = false;
  return finishStep(DefaultsKeys::HasMovedOldBrowserData, complete);
}

QuilletBrowserDataMigrator::Outcome QuilletBrowserDataMigrator::moveOldNote(const Note& old) {
  const RTFFileManager& files = RTFFileManager::shared();
  // The name becomes a file name in both folders; one that would leave them gets no file.
  const auto from = files.oldRTFFileURLForNoteWithNamed(old.name());
  const auto to = files.rtfFileURLForNoteWithNamed(old.name());
  if (!from || !to) {
    QLOG_ERROR("the note {} is named {}, which cannot be a file name; it is not moved", old.id(), old.name());
    return Outcome::Skipped;
  }
  const QString oldPath = from->toLocalFile();
  const QString newPath = to->toLocalFile();

  const auto current = currentDatabase_->objectForPrimaryKey<Note>(old.id());
  if (current && current->filePath() == newPath && ItemMover::exists(newPath)) return Outcome::Done;

  bool moved = false;
  if (ItemMover::exists(oldPath)) {
    if (ItemMover::exists(newPath)) {
      QLOG_ERROR("a note named {} already exists at {}; the older one stays at {}", old.name(), newPath, oldPath);
      return Outcome::Skipped;
    }
    PrivateFolder::make(QFileInfo(newPath).absolutePath());
    QString error;
    if (!ItemMover::moveItem(oldPath, newPath, &error)) {
      QLOG_ERROR("{}", error);
      return Outcome::Failed;
    }
    moved = true;
    QLOG_INFO("Moved {} to {}", from->toString(), to->toString());
  } else {
    // The file was moved by a run that stopped before its record was stored, unless the file is
    // another note's.
    bool takenByOther = !ItemMover::exists(newPath);
    for (const auto& n : currentDatabase_->objects<Note>(Query().where(QStringLiteral("filePath"), newPath)))
      if (n->id() != old.id()) takenByOther = true;
    if (takenByOther) {
      QLOG_ERROR("the file of the older note {} is missing at {}; it is not moved", old.name(), oldPath);
      return Outcome::Skipped;
    }
    QLOG_INFO("{} was moved by an earlier run; its record is stored now", newPath);
  }

  auto copy = detachedCopy(old);
  copy->setFilePath(newPath);
  QString error;
  if (currentDatabase_->write([&] { currentDatabase_->addOrUpdate(copy); }, &error)) {
    QLOG_INFO("DB entry created.");
    return Outcome::Done;
  }
  QLOG_ERROR("the record of the note {} could not be stored: {}", old.name(), error);
  if (moved) {
    QString back;
    if (!ItemMover::moveItem(newPath, oldPath, &back)) QLOG_ERROR("the note file could not be put back: {}", back);
  }
  return Outcome::Failed;
}

bool QuilletBrowserDataMigrator::moveOldTasks() {
  QLOG_INFO("Moving old tasks data");
  if (!oldQLBDatabase_ || !currentDatabase_) return false;
  return finishStep(DefaultsKeys::hasMigratedTasks, copyRecords<Task>(*oldQLBDatabase_, *currentDatabase_, "Moved task "));
}

bool QuilletBrowserDataMigrator::moveOldTaskLists() {
  if (!oldQLBDatabase_ || !currentDatabase_) return false;
  return finishStep(DefaultsKeys::hasMigratedTaskLists, copyRecords<TaskList>(*oldQLBDatabase_, *currentDatabase_, "Moved "));
}

bool QuilletBrowserDataMigrator::moveOldQuillets() {
  QLOG_INFO("Moving old Quillets");
  // Only the older store is needed here, because the notes are written by createNote_ and not
  // through currentDatabase_.
  if (!oldQLDatabase_) return false;
  bool complete = true;
  for (const auto& old : oldQLDatabase_->objects<Quillet>()) {
    // A pair that already has a record comes back from the quillet manager as that same note, with
    // its existing file untouched, so a rerun adds no second one.
    const auto note = createNote_(old->appBundleID(), old->docID(), old->attributedRawText());
    if (!note) {
      QLOG_ERROR("the older note {} of {} cannot be re-created; it is left out", old->docID(), old->appBundleID());
    } else if (!note->isStored()) {
      complete = false;
    }
  }
  return finishStep(DefaultsKeys::hasMigratedQuillets, complete);
}

}  // namespace quillet
