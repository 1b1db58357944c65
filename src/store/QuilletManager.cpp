#include "store/QuilletManager.h"

#include <QFileInfo>
#include <QSet>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/distributed/DistributedCenter.h"
#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/StrictURL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/plist/KeyedURLArchive.h"
#include "store/NoteContext.h"
#include "store/PreferencesManager.h"
#include "store/QLFinderURLStuffer.h"
#include "store/Quillet.h"
#include "store/QuilletsSearchController.h"
#include "store/RTFFileManager.h"
#include "store/RecordStore.h"
#include "store/URLtoPathConverter.h"

namespace quillet {

QuilletManager::QuilletManager() : QuilletManager(Collaborators{}) {}

// A collaborator that is not given is replaced by the application's shared one. Only preferences_
// may stay null; the debug checks then ask PreferencesManager::shared() at the moment they run.
QuilletManager::QuilletManager(Collaborators c)
    : store_(c.store ? c.store : RecordStore::open()),
      sharedDefaults_(c.sharedDefaults ? c.sharedDefaults : &UserDefaults::suite(QLatin1String(suiteName))),
      distributedCenter_(c.distributedCenter ? c.distributedCenter : &DistributedCenter::shared()),
      notificationCenter_(c.notificationCenter ? c.notificationCenter : &NotificationCenter::defaultCenter()),
      applicationRegistry_(c.applicationRegistry ? c.applicationRegistry : &ApplicationRegistry::shared()),
      fileManager_(c.fileManager ? c.fileManager : &RTFFileManager::shared()),
      preferences_(c.preferences) {
  // Without a store no note can be found or kept; every operation then finds nothing.
  if (!store_) QLOG_ERROR("the note store cannot be opened; context notes are unavailable");
  searchController_ = std::make_unique<QuilletsSearchController>(store_, *notificationCenter_);
  // The stored list must be read before any note is added, because writeURLs() replaces the whole
  // stored list with the one in memory.
  finderNoteURLs_ = storedFinderNoteURLs();
  notificationCenter_->addObserver(QLatin1String(Notifications::DatabaseMoved), this, [this](const Notification& n) {
    if (const QUrl* url = n.objectAs<QUrl>()) handleDatabaseMoved(*url);
  });
}

// The observer's function captures this, so it must not outlive the manager.
QuilletManager::~QuilletManager() { notificationCenter_->removeObserver(this); }

QuilletManager& QuilletManager::shared() {
  return Shared<QuilletManager>::get([] { return new QuilletManager; });
}

// --- Lookups ---------------------------------------------------------------------------------

std::vector<std::shared_ptr<Quillet>> QuilletManager::storedNotes(const QString& bundleID, const QString& docID) const {
  if (!store_) return {};
  return store_->objects<Quillet>(Query().where(QStringLiteral("appBundleID"), bundleID).where(QStringLiteral("docID"), docID));
}

std::vector<std::shared_ptr<Quillet>> QuilletManager::storedNotes(const QString& bundleID) const {
  if (!store_) return {};
  return store_->objects<Quillet>(Query().where(QStringLiteral("appBundleID"), bundleID));
}

std::vector<std::shared_ptr<Quillet>> QuilletManager::quillets(Scope scope) const {
  // Without a running search both scopes give the whole store.
  if (scope == Scope::FollowingSearch && searchController_->isSearching()) return searchController_->results();
  return store_ ? store_->objects<Quillet>() : std::vector<std::shared_ptr<Quillet>>();
}

QStringList QuilletManager::allAppBundleIDs() const {
  QStringList ids;
  QSet<QString> seen;
  for (const auto& q : quillets()) {
    if (q->isInvalidated()) continue;
    const QString id = q->appBundleID();
    // Spellings with the same canonical form count as one application, and the first one met is
    // returned.
    if (!seen.contains(canonicalForm(id))) {
      seen.insert(canonicalForm(id));
      ids << id;
    }
  }
  return ids;
}

QStringList QuilletManager::storedAppBundleIDs() const {
  return store_ ? store_->distinctValues(Quillet::schema(), QStringLiteral("appBundleID")) : QStringList();
}

std::vector<std::shared_ptr<Quillet>> QuilletManager::storedAppNotes() const {
  if (!store_) return {};
  return store_->objects<Quillet>(Query().whereSame(QStringLiteral("appBundleID"), QStringLiteral("docID")));
}

bool QuilletManager::hasNoteFor(const QString& bundleID, const QString& docID, Scope scope) const {
  // Outside a search a query for the pair is enough. During one, the results are walked instead,
  // so a note that is stored but did not match counts as absent.
  if (scope == Scope::WholeStore || !searchController_->isSearching()) return !storedNotes(bundleID, docID).empty();
  for (const auto& q : quillets(scope)) {
    if (!q->isInvalidated() && canonicallyEqual(q->appBundleID(), bundleID) && canonicallyEqual(q->docID(), docID))
      return true;
  }
  return false;
}

std::shared_ptr<Quillet> QuilletManager::noteFor(const QString& bundleID, const QString& docID) const {
  const auto found = storedNotes(bundleID, docID);
  return found.empty() ? nullptr : found.front();
}

// An application's own note has the bundle id as its document id too.
std::shared_ptr<Quillet> QuilletManager::appNoteForApp(const QString& bundleID) const { return noteFor(bundleID, bundleID); }

std::vector<std::shared_ptr<Quillet>> QuilletManager::docNotesForApp(const QString& bundleID, Scope scope) const {
  // This application has no document notes of its own, whatever the store holds.
  if (canonicallyEqual(bundleID, QLatin1String(kOwnBundleID))) return {};
  const bool following = scope == Scope::FollowingSearch && searchController_->isSearching();
  std::vector<std::shared_ptr<Quillet>> notes;
  // A note that matched the search in several fields is still one document.
  std::set<const Quillet*> listed;
  for (const auto& q : following ? quillets(scope) : storedNotes(bundleID)) {
    // The invalidated test comes first because the later ones read the record's fields. The bundle
    // id is tested again because search results can span several applications, while storedNotes()
    // has already filtered by it.
    if (q->isInvalidated() || q->isAppNote() || !canonicallyEqual(q->appBundleID(), bundleID)) continue;
    if (listed.insert(q.get()).second) notes.push_back(q);
  }
  return notes;
}

// Searches only the list it is given, so a caller can fetch an application's notes once and look
// up several documents in it. The first match wins.
std::shared_ptr<Quillet> QuilletManager::docNoteFor(const QString& docID, const std::vector<std::shared_ptr<Quillet>>& from) {
  for (const auto& q : from)
    if (!q->isInvalidated() && canonicallyEqual(q->docID(), docID)) return q;
  return nullptr;
}

// --- Creation and deletion -----------------------------------------------------------------------

std::shared_ptr<Quillet> QuilletManager::createNote(const QString& bundleID, const QString& docID, const AttributedString& content) {
  QLOG_INFO("createNote(bundleID:docID:content:)");
  if (docID.isEmpty()) {
    QLOG_ERROR("createNote(bundleID:docID:content:): a note needs a document id; nothing is created");
    return nullptr;
  }
  if (!store_) {
    QLOG_ERROR("createNote(bundleID:docID:content:): no store; nothing is created");
    return nullptr;
  }
  // Another spelling of a stored pair is that note: its file is the one its record reads.
  const std::shared_ptr<Quillet> existing = noteFor(bundleID, docID);
  const QString fileBundleID = existing ? existing->appBundleID() : bundleID;
  const QString fileDocID = existing ? existing->docID() : docID;
  const auto location = fileManager_->fileURLFor(fileBundleID, fileDocID);
  if (!location) {
    // Its text could never be saved, so it is not announced as a note.
    QLOG_ERROR("createNote(bundleID:docID:content:): the document id of {} can have no note file; nothing is created", bundleID);
    return nullptr;
  }
  const QFileInfo file(location->toLocalFile());
  bool wroteFile = false;
  // A link to a missing target fails exists(), so the second test is needed to leave it alone.
  // When something is already there, `content` is not used and the note takes the text it finds.
  if (!file.exists() && !file.isSymLink()) {
    if (!fileManager_->createFileFor(fileBundleID, fileDocID, content)) {
      // A note announced without a file would lose every keystroke to failing saves.
      QLOG_ERROR("createNote(bundleID:docID:content:): {} cannot be written; nothing is created", location->toLocalFile());
      removeEmptyFoldersOf(fileBundleID, fileDocID);
      return nullptr;
    }
    wroteFile = true;
    QLOG_INFO("Created RTF file at {}", location->toString());
  } else {
    QLOG_INFO("file already exists at {}", location->toString());
  }
  std::shared_ptr<Quillet> note = existing;
  // A record is made only for a pair that has none. Its fields are set in the same transaction
  // that adds it, so the store never holds a note without its identifiers.
  if (!note) {
    note = std::make_shared<Quillet>();
    QString error;
    const bool stored = store_->write(
        [&] {
          note->setAppBundleID(bundleID);
          note->setDocID(docID);
          store_->add(note);
        },
        &error);
    if (!stored) {
      QLOG_ERROR("error creating note {}", error);
      // A file without a record is found by nothing and would be taken, unread, by the next note
      // of the pair; only what this call wrote goes.
      if (wroteFile) {
        // This point is reached only when no record existed, so bundleID and docID are the same
        // pair the file was created under.
        fileManager_->removeFileForNote(bundleID, docID);
        removeEmptyFoldersOf(bundleID, docID);
      }
      return nullptr;
    }
  }
  // An existing note passes through here as well, which restores a badge entry that was lost. The
  // notifications are then posted for it again.
  addURLtoStoreFor(*note);
  notificationCenter_->post(QLatin1String(Notifications::QuilletAdded));
  notificationCenter_->post(QLatin1String(note->isAppNote() ? Notifications::AppNoteCreated : Notifications::DocNoteCreated), note);
  return note;
}

// The folders above the file go first, since the application's own directory can only become empty
// after them.
void QuilletManager::removeEmptyFoldersOf(const QString& bundleID, const QString& docID) const {
  fileManager_->removeEmptyFoldersAbove(bundleID, docID);
  fileManager_->ifEmptyRemoveDirectoryFor(bundleID);
}

bool QuilletManager::deleteNote(const std::shared_ptr<Quillet>& note) {
  // Comparing the stores refuses a note that was fetched before handleDatabaseMoved() switched to
  // another store.
  if (!note || !note->isStored() || note->store() != store_) {
    QLOG_ERROR("delete: the note is not in the store; nothing to delete");
    return false;
  }
  // The identifiers are copied now because the record can no longer be read once it is removed;
  // all later steps use the copies.
  const QString bundleID = note->appBundleID(), docID = note->docID();
  const QString description = QStringLiteral("<Quillet appBundleID: %1, docID: %2>").arg(bundleID, docID);
  // The record goes first: should the store refuse, the note keeps its text and its badge.
  if (!RecordStore::write(store_.get(), "delete:", [&](ObjectStore& db) { db.remove(note); })) return false;
  // The deletion counts as done once the record is gone. A file that could not be removed shows
  // only in the log, and only in debug mode.
  const bool removed = fileManager_->removeFileForNote(bundleID, docID);
  if ((preferences_ ? *preferences_ : PreferencesManager::shared()).debugMode())
    QLOG_INFO("{} note {}", removed ? "Removed" : "Failed to remove", description);
  removeURLfromStoreForNote(bundleID, docID);
  removeEmptyFoldersOf(bundleID, docID);
  // Listeners get the pair instead of the record, which no longer exists. For the same reason the
  // kind of note is worked out from the two ids, as isAppNote() answers false for an invalidated
  // record.
  const NoteContext context{bundleID, docID};
  notificationCenter_->post(QLatin1String(Notifications::QuilletDeleted), context);
  notificationCenter_->post(QLatin1String(canonicallyEqual(bundleID, docID) ? Notifications::AppNoteDeleted : Notifications::DocNoteDeleted), context);
  return true;
}

void QuilletManager::handleDatabaseMoved(const QUrl& url) {
  if (!url.isLocalFile()) return;
  // The new store is opened before the current one is let go, so a failed open changes nothing.
  auto moved = RecordStore::open(url.toLocalFile());
  if (!moved) {
    QLOG_ERROR("the store at {} cannot be opened; keeping the current one", url.toString());
    return;
  }
  store_ = std::move(moved);
  // The search controller was given the store at construction and would go on searching the former
  // one if it were not told.
  searchController_->setDatabase(store_);
  if ((preferences_ ? *preferences_ : PreferencesManager::shared()).debugMode())
    QLOG_INFO("the note store is now {}", store_->path());
}

// --- Badge list ------------------------------------------------------------------------------

std::optional<QUrl> QuilletManager::badgeURLFor(const QString& appBundleID, const QString& docID) const {
  // There are three cases. An application note, the Finder's included, gets the URL of its desktop
  // file. Any other Finder note has an HFS path as its id: with the startup volume "Disk",
  // "Disk:Docs:a.txt" gives the URL of /Docs/a.txt. For the rest the document id itself is taken
  // as a path. No value means the note has no badge.
  const bool isAppNote = canonicallyEqual(appBundleID, docID);
  if (!isAppNote && appBundleID == QLatin1String(URLtoPathConverter::kFinderBundleID)) {
    return QLFinderURLStuffer::posixURLForHFSPath(docID);
  }
  if (isAppNote) {
    const auto desktopFile = applicationRegistry_->desktopFilePath(appBundleID);
    if (!desktopFile) return std::nullopt;
    return StrictURL::fileURLWithPath(*desktopFile);
  }
  return StrictURL::fileURLWithPath(docID);
}

void QuilletManager::addURLtoStoreFor(const QString& appBundleID, const QString& docID) {
  const auto url = badgeURLFor(appBundleID, docID);
  // A URL already listed is not added again, since removal takes out one entry only. It also
  // spares a write and the notifications.
  if (!url || finderNoteURLs_.contains(*url)) return;
  finderNoteURLs_.append(*url);
  writeURLs();
}

void QuilletManager::addURLtoStoreFor(const Quillet& note) { addURLtoStoreFor(note.appBundleID(), note.docID()); }

void QuilletManager::removeURLfromStoreForNote(const Quillet& note) {
  removeURLfromStoreForNote(note.appBundleID(), note.docID());
}

void QuilletManager::removeURLfromStoreForNote(const QString& appBundleID, const QString& docID) {
  // The URL is derived by the same rule as when it was added, so the pair must be the one stored
  // in the record.
  const auto url = badgeURLFor(appBundleID, docID);
  if (!url) return;
  const qsizetype index = finderNoteURLs_.indexOf(*url);
  if (index < 0) return;
  finderNoteURLs_.removeAt(index);
  writeURLs();
}

void QuilletManager::writeURLs() {
  std::vector<std::string> texts;
  texts.reserve(std::size_t(finderNoteURLs_.size()));
  for (const QUrl& url : finderNoteURLs_) texts.push_back(url.toString(QUrl::FullyEncoded).toStdString());
  std::string why;
  const auto archive = KeyedURLArchive::encode(texts, &why);
  if (!archive) {
    // Storing what the file managers would refuse would freeze their badges all the same; the
    // stored list stays as it was.
    QLOG_ERROR("cannot archive the badge list ({}); it is not stored", why);
    return;
  }
  sharedDefaults_->setObject(QLatin1String(finderURLsKey), QByteArray(archive->data(), qsizetype(archive->size())));
  sharedDefaults_->synchronize();
  notifyFinderExtensionBadgeShouldChange();
  notificationCenter_->post(QLatin1String(Notifications::BadgesChanged));
}

QList<QUrl> QuilletManager::storedFinderNoteURLs() const {
  const auto data = sharedDefaults_->dataForKey(QLatin1String(finderURLsKey));
  // No stored data is the normal state before the first badge and is not logged as an error.
  if (!data) return {};
  std::string error;
  const auto texts = KeyedURLArchive::decode(data->toStdString(), &error);
  if (!texts) {
    QLOG_ERROR("the stored badge list cannot be decoded ({}); starting with an empty list", error);
    return {};
  }
  QList<QUrl> urls;
  for (const std::string& text : *texts) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // One invalid entry discards the whole list, not just itself.
    if (!url.isValid()) {
      QLOG_ERROR("the stored badge list holds something that is not a URL; starting with an empty list");
      return {};
    }
    urls.append(url);
  }
  return urls;
}

void QuilletManager::notifyFinderExtensionBadgeShouldChange() {
  // Only the name is posted, so a receiver has to read the list from the shared defaults.
  distributedCenter_->post(QLatin1String(Notifications::QuilletChangedNote));
}

}  // namespace quillet
