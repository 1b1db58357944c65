#include "store/NoteManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/NoteSearchController.h"
#include "store/RecordStore.h"
#include "store/URLProvider.h"
#include "platform/foundation/FileName.h"

namespace quillet {
namespace {

constexpr const char* kNoteAdded = "NoteAdded";
constexpr const char* kNoteDeleted = "NoteDeleted";
constexpr const char* kExtension = ".rtfd";
// Counted in UTF-8 bytes with the extension: “.rtfd” takes 5, which leaves 250 for the name, so
// 125 letters of two bytes each fit and 126 do not.
constexpr qsizetype kMaxFileNameBytes = 255;

bool somethingAt(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links, so a link with a missing target needs the second test to count as
  // occupying the path.
  return info.exists() || info.isSymLink();
}

// Reads errno, so call it straight after the failure, before another call can overwrite the value.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A package is removed with its contents; a link is removed, never what it points to.
bool removeItem(const QString& path) {
  const QFileInfo info(path);
  // isDir() is also true for a link to a folder; without the link test the removal could reach the
  // folder's contents.
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}


}  // namespace

NoteManager::NoteManager() : NoteManager(Collaborators{}) {}

NoteManager::NoteManager(Collaborators c)
    : store_(c.store ? c.store : RecordStore::open()),
      defaults_(c.defaults ? c.defaults : &UserDefaults::standard()),
      center_(c.center ? c.center : &NotificationCenter::defaultCenter()),
      writeRTF_(c.writeRTF ? c.writeRTF : RTFWriter(&RTFD::writeRTF)) {
  if (!store_) QLOG_ERROR("the note store cannot be opened; free-standing notes are unavailable");
  // Built here and not in the initializer list, because it is declared before store_ and would be
  // initialized before store_ holds its value; the store may be null.
  searchController_ = std::make_unique<NoteSearchController>(store_, *center_);
}

NoteManager::~NoteManager() = default;

NoteManager& NoteManager::shared() {
  return Shared<NoteManager>::get([] { return new NoteManager; });
}

bool NoteManager::isUsableNoteName(const QString& name) {
  if (!isPlainFileName(name)) return false;
  return (name + QLatin1String(kExtension)).toUtf8().size() <= kMaxFileNameBytes;
}

QString NoteManager::notesFolderPath() const {
  QString folder = URLProvider::noteStorageURL().toLocalFile();
  if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

std::optional<QString> NoteManager::notePath(const QString& name) const {
  if (!isUsableNoteName(name)) return std::nullopt;
  return notesFolderPath() + QLatin1Char('/') + name + QLatin1String(kExtension);
}

std::vector<std::shared_ptr<Note>> NoteManager::notes() const {
  if (searchController_->isSearching()) return searchController_->results();
  return store_ ? store_->objects<Note>() : std::vector<std::shared_ptr<Note>>();
}

// Counts the names in notes() that contain “New Note” anywhere: with “New Note” and “My New Note”
// the count is 2 and the suffix “3”. During a search only the results are counted.
QString NoteManager::newNoteNumberSuffix() const {
  int count = 0;
  for (const auto& note : notes())
    if (note->name().contains(QLatin1String("New Note"))) ++count;
  return count == 0 ? QString() : QString::number(count + 1);
}

void NoteManager::createNotesFolderIfNeeded() {
  const QString folder = notesFolderPath();
  if (somethingAt(folder)) return;
  if (!PrivateFolder::make(folder)) QLOG_ERROR("createNotesFolderIfNeeded(): cannot create {}: {}", folder, systemError());
}

bool NoteManager::copyWelcomePackage(const QString& destination) {
  const QString source = Resources::path(QLatin1String(kWelcomeResource));
  // An existing item is never overwritten, so a welcome note that was edited keeps its text when
  // this runs again.
  if (somethingAt(destination)) {
    QLOG_ERROR("createWelcomeNote(): “{}” couldn’t be copied because an item with the same name already exists", destination);
    return false;
  }
  const QFileInfo info(source);
  QString error;
  bool copied = false;
  if (info.isDir()) {
    // All members are read into memory before anything is written, so one that cannot be opened
    // ends the copy with no package made. Only files directly inside the package are taken, hidden
    // ones included; subfolders are not.
    std::map<QString, QByteArray> files;
    for (const QFileInfo& member : QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
      QFile file(member.filePath());
      if (!file.open(QIODevice::ReadOnly)) {
        QLOG_ERROR("createWelcomeNote(): cannot read {}", member.filePath());
        return false;
      }
      files[member.fileName()] = file.readAll();
    }
    copied = AtomicWrite::writePackage(destination, files, &error);
  } else if (info.isFile()) {
    QFile file(source);
    copied = file.open(QIODevice::ReadOnly) && AtomicWrite::writeFile(destination, file.readAll(), &error);
  } else {
    error = QStringLiteral("the welcome note is missing from the resources (%1)").arg(source);
  }
  if (!copied) QLOG_ERROR("createWelcomeNote(): {}", error);
  return copied;
}

void NoteManager::createWelcomeNote() {
  createNotesFolderIfNeeded();
  // Dereferenced unchecked, which holds only while kWelcomeName is a usable note name.
  const QString destination = *notePath(QLatin1String(kWelcomeName));
  copyWelcomePackage(destination);
  // The help action runs this again: a note that already has the welcome file keeps it alone,
  // since deleting one of two records sharing a file would take the other's text too.
  std::shared_ptr<Note> note;
  if (store_) note = store_->first<Note>(Query().where(QStringLiteral("filePath"), destination));
  if (!note) {
    note = std::make_shared<Note>();
    RecordStore::write(store_.get(), "createWelcomeNote()", [&](ObjectStore& db) {
      note->setName(QLatin1String(kWelcomeName));
      note->setCreationDate(QDateTime::currentDateTime());
      note->setFilePath(destination);
      db.add(note);
    });
  }
  defaults_->setBool(QLatin1String(DefaultsKeys::hasCreatedWelcomeNote), true);
  defaults_->synchronize();
  // Posted on every run, with the record found above when there already was one.
  center_->post(QLatin1String(kNoteAdded), note);
}

std::optional<QUrl> NoteManager::createFileForNoteNamed(const QString& name) {
  const auto path = notePath(name);
  if (!path) {
    QLOG_ERROR("createFileForNoteNamed: a note cannot be named “{}”", name);
    return std::nullopt;
  }
  createNotesFolderIfNeeded();
  QString error;
  if (!writeRTF_(*path, AttributedString(), &error)) QLOG_ERROR("createFileForNoteNamed: {}", error);
  return QUrl::fromLocalFile(*path);
}

std::shared_ptr<Note> NoteManager::createNoteWithName(const QString& name) {
  const auto url = createFileForNoteNamed(name);
  if (!url) {
    QLOG_ERROR("createNoteWithName: no note is created");
    return nullptr;
  }
  auto note = std::make_shared<Note>();
  RecordStore::write(store_.get(), "createNoteWithName", [&](ObjectStore& db) {
    note->setName(name);
    note->setCreationDate(QDateTime::currentDateTime());
    note->setFilePath(url->toLocalFile());
    db.add(note);
  });
  center_->post(QLatin1String(kNoteAdded), note);
  return note;
}

bool NoteManager::removeFileForNoteNamed(const QString& name) {
  const auto path = notePath(name);
  if (!path) {
    QLOG_ERROR("removeFileForNoteNamed: a note cannot be named “{}”", name);
    return false;
  }
  // What interrupted saves left of the note would hold its old text.
  AtomicWrite::removeTemporariesOf(*path);
  // Tested after the temporaries are cleared, so they go even when the note's own file is already
  // missing.
  if (!somethingAt(*path)) {
    QLOG_ERROR("removeFileForNoteNamed: “{}” couldn’t be removed because it doesn’t exist", *path);
    return false;
  }
  if (!removeItem(*path)) {
    QLOG_ERROR("removeFileForNoteNamed: “{}” couldn’t be removed: {}", *path, systemError());
    return false;
  }
  return true;
}

bool NoteManager::deleteNote(const std::shared_ptr<Note>& note) {
  if (!note || !note->isStored() || !store_) {
    QLOG_ERROR("deleteNote: the note is not in the store");
    return false;
  }
  const QString name = note->name();
  // The record goes first: should the store refuse, the note keeps its file.
  if (!RecordStore::write(store_.get(), "deleteNote", [&](ObjectStore& db) { db.remove(note); })) return false;
  // A file that cannot be removed is only logged; the record is gone by now, so the deletion still
  // counts as done.
  removeFileForNoteNamed(name);
  center_->post(QLatin1String(kNoteDeleted));
  return true;
}

bool NoteManager::noteFileIsAbsent(const QString& name) const {
  const auto path = notePath(name);
  // An unusable name gives false just as a taken one does, so true means the name can be used.
  return path && !somethingAt(*path);
}

std::optional<QUrl> NoteManager::renameNoteFileForNote(const std::shared_ptr<Note>& note, const QString& newName) {
  const auto to = notePath(newName);
  if (!to) {
    QLOG_ERROR("renameNoteFileForNote(_:to:): a note cannot be named “{}”", newName);
    return std::nullopt;
  }
  // The source follows from the note's current name, not its stored filePath, so this must run
  // before the record is renamed.
  const auto from = note ? notePath(note->name()) : std::nullopt;
  if (!from) {
    QLOG_ERROR("renameNoteFileForNote(_:to:): the note has no file of its own name to move");
    return std::nullopt;
  }
  // The system's rename replaces an existing file without asking, so the target is tested first.
  if (somethingAt(*to)) {
    QLOG_ERROR("renameNoteFileForNote(_:to:): “{}” already exists", *to);
    return std::nullopt;
  }
  // A note whose file was never written has no text to lose; it takes the new name as it is.
  if (somethingAt(*from) &&
      FileSystem::current().rename(QFile::encodeName(*from).constData(), QFile::encodeName(*to).constData()) != 0) {
    QLOG_ERROR("renameNoteFileForNote(_:to:): “{}” couldn’t be moved to “{}”: {}", *from, *to, systemError());
    return std::nullopt;
  }
  return QUrl::fromLocalFile(*to);
}

bool NoteManager::applyNoteRename(const std::shared_ptr<Note>& note, const QUrl& newFileURL, const QString& newName) {
  if (!note || !store_) return false;
  // Kept before the write changes it; the way back below needs it.
  const QString oldName = note->name();
  const QString newPath = newFileURL.toLocalFile();
  if (RecordStore::write(store_.get(), "applyNoteRename", [&](ObjectStore& db) {
        note->setFilePath(newPath);
        note->setName(newName);
        db.addOrUpdate(note);
      }))
    return true;
  // The record keeps the old name, so its file goes back to it.
  const auto oldPath = notePath(oldName);
  // Moves back only when the new file is there and the old place is free, so nothing that has
  // since appeared under the old name is replaced.
  if (oldPath && somethingAt(newPath) && !somethingAt(*oldPath) &&
      FileSystem::current().rename(QFile::encodeName(newPath).constData(), QFile::encodeName(*oldPath).constData()) != 0)
    QLOG_ERROR("applyNoteRename: “{}” couldn’t be moved back to “{}”: {}", newPath, *oldPath, systemError());
  return false;
}

bool NoteManager::renameNote(const std::shared_ptr<Note>& note, const QString& newName) {
  // Ends quietly for a taken or unusable name, where the next step would log an error. A note's
  // own current name counts as taken while its file exists.
  if (!noteFileIsAbsent(newName)) return false;
  const auto url = renameNoteFileForNote(note, newName);
  return url && applyNoteRename(note, *url, newName);
}

}  // namespace quillet
