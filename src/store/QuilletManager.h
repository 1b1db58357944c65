// Floor store/: the note store - notes, task lists, their records and files, the preferences.
// Includes platform/ only; what it needs from above (the manual probe) is handed to it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/AttributedString.h"

namespace quillet {

class ApplicationRegistry;
class DistributedCenter;
class NotificationCenter;
class ObjectStore;
class PreferencesManager;
class Quillet;
class QuilletsSearchController;
class RTFFileManager;
class UserDefaults;

// The owner of the context notes: it finds the note of a context, and creates and deletes notes
// keeping four things in step: the note's rich-text file, its record in the store, its entry in
// the file-manager badge list and the notifications the editors and the browser follow.
//
// The badge list is the ordered list of file URLs that have a note, stored in the application
// group's defaults (shared with the badge extension) and announced on every change.
//
// Identifiers compare by Unicode canonical equivalence: a precomposed and a decomposed spelling
// of one bundle id or document id name the same note.
class QuilletManager {
 public:
  static constexpr const char* suiteName = "group.com.quilletapp";
  static constexpr const char* finderURLsKey = "Finder Notes URLs";

  // The application's own bundle id: it never has document notes.
  static constexpr const char* kOwnBundleID = "com.quilletapp.Quillet";

  struct Notifications {
    static constexpr const char* QuilletAdded = "QuilletAdded";
    static constexpr const char* AppNoteCreated = "AppNoteCreated";  // object: the note
    static constexpr const char* DocNoteCreated = "DocNoteCreated";  // object: the note
    static constexpr const char* AppNoteDeleted = "AppNoteDeleted";  // object: its NoteContext
    static constexpr const char* DocNoteDeleted = "DocNoteDeleted";  // object: its NoteContext
    // Observed by the note editor, which clears a note that is gone; object: its NoteContext.
    static constexpr const char* QuilletDeleted = "QuilletDeleted";
    static constexpr const char* QuilletChangedNote = "QuilletChangedNote";  // distributed
    static constexpr const char* BadgesChanged = "BadgesChanged";
    // Object: the file URL of the store to use from now on.
    static constexpr const char* DatabaseMoved = "DatabaseMoved";
  };

  // Which notes a lookup sees. The browser's lookups follow its quillet search while one is on;
  // the note window's own lookups always see the whole store.
  enum class Scope { FollowingSearch, WholeStore };

  // What the manager works with; each one left null is the shared instance.
  struct Collaborators {
    UserDefaults* sharedDefaults = nullptr;  // the suite `suiteName`
    DistributedCenter* distributedCenter = nullptr;
    NotificationCenter* notificationCenter = nullptr;
    ApplicationRegistry* applicationRegistry = nullptr;
    std::shared_ptr<ObjectStore> store;  // null: the application's store
    RTFFileManager* fileManager = nullptr;
    PreferencesManager* preferences = nullptr;
  };

  // Opens the store and reads the stored badge list.
  QuilletManager();
  explicit QuilletManager(Collaborators collaborators);
  ~QuilletManager();
  QuilletManager(const QuilletManager&) = delete;
  QuilletManager& operator=(const QuilletManager&) = delete;

  static QuilletManager& shared();

  QuilletsSearchController& searchController() { return *searchController_; }
  const std::shared_ptr<ObjectStore>& store() const { return store_; }

  // --- Lookups (never fail: no note, false or an empty list) ----------------------------------
  // While the quillet search is on, its results (following it); otherwise every note in the
  // store's order.
  std::vector<std::shared_ptr<Quillet>> quillets(Scope scope = Scope::FollowingSearch) const;
  // The distinct application ids of quillets(), in order of first appearance.
  QStringList allAppBundleIDs() const;
  // The same over the whole store, and its application notes (the first of each application), in
  // the store's order: read from the store's index, without making the other notes.
  QStringList storedAppBundleIDs() const;
  std::vector<std::shared_ptr<Quillet>> storedAppNotes() const;
  bool hasNoteFor(const QString& bundleID, const QString& docID, Scope scope = Scope::FollowingSearch) const;
  // The stored note of the pair, from the whole store; none when there is none.
  std::shared_ptr<Quillet> noteFor(const QString& bundleID, const QString& docID) const;
  // The application note of `bundleID`, always from the whole store.
  std::shared_ptr<Quillet> appNoteForApp(const QString& bundleID) const;
  // The document notes of `bundleID`, each once; none for Quillet itself.
  std::vector<std::shared_ptr<Quillet>> docNotesForApp(const QString& bundleID, Scope scope = Scope::FollowingSearch) const;
  static std::shared_ptr<Quillet> docNoteFor(const QString& docID, const std::vector<std::shared_ptr<Quillet>>& from);

  // --- Creation and deletion ------------------------------------------------------------------
  // The note of the pair: a file with `content` where none exists yet, a record where the pair
  // has none, its badge; then "QuilletAdded" and "AppNoteCreated" or "DocNoteCreated". A pair
  // that already has a record keeps it, and its file is the one that record names. All or
  // nothing: refused (null) for an empty document id or one that can have no note file, and when
  // the file cannot be written or the record cannot be stored, in which case nothing is left
  // behind.
  std::shared_ptr<Quillet> createNote(const QString& bundleID, const QString& docID, const AttributedString& content);
  // Deletes a stored note: record, file, badge and an emptied application folder; then
  // "QuilletDeleted" and "AppNoteDeleted" or "DocNoteDeleted" with the note's NoteContext.
  // When the record cannot be deleted nothing else is touched and nothing posted (false).
  bool deleteNote(const std::shared_ptr<Quillet>& note);

  // Replaces the store with one on the file the notification names.
  void handleDatabaseMoved(const QUrl& url);

  UserDefaults& sharedDefaults() const { return *sharedDefaults_; }

  // The badge list in memory; other components may change it and then call writeURLs().
  QList<QUrl>& finderNoteURLs() { return finderNoteURLs_; }
  const QList<QUrl>& finderNoteURLs() const { return finderNoteURLs_; }

  // A note is named by its application and document id (an application note has both equal).
  void addURLtoStoreFor(const QString& appBundleID, const QString& docID);
  void removeURLfromStoreForNote(const QString& appBundleID, const QString& docID);
  void addURLtoStoreFor(const Quillet& note);
  void removeURLfromStoreForNote(const Quillet& note);
  // The URL a note's badge goes on, or none (a Finder path off the startup volume, an
  // application that is not installed, a document id that can name no file).
  std::optional<QUrl> badgeURLFor(const QString& appBundleID, const QString& docID) const;

  // Stores the list, then posts "QuilletChangedNote" to other processes and "BadgesChanged" here.
  void writeURLs();
  // The stored list; a missing, damaged or foreign value reads as the empty list.
  QList<QUrl> storedFinderNoteURLs() const;
  void notifyFinderExtensionBadgeShouldChange();

 private:
  std::vector<std::shared_ptr<Quillet>> storedNotes(const QString& bundleID, const QString& docID) const;
  std::vector<std::shared_ptr<Quillet>> storedNotes(const QString& bundleID) const;
  // Removes the folders a note's file leaves empty, up to an emptied application folder.
  void removeEmptyFoldersOf(const QString& bundleID, const QString& docID) const;

  std::shared_ptr<ObjectStore> store_;
  UserDefaults* sharedDefaults_;
  DistributedCenter* distributedCenter_;
  NotificationCenter* notificationCenter_;
  ApplicationRegistry* applicationRegistry_;
  RTFFileManager* fileManager_;
  PreferencesManager* preferences_;
  std::unique_ptr<QuilletsSearchController> searchController_;
  QList<QUrl> finderNoteURLs_;
};

}  // namespace quillet
