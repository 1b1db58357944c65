#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/text/AttributedString.h"

namespace quillet {

class Note;
class ObjectStore;
class Quillet;
class UserDefaults;

// The migration of the two older editions' records: the older browser edition's free-standing
// notes (records and files), tasks and task lists, and the older edition's context notes, which
// are re-created through the quillet manager. The older stores are opened for reading only and
// never created. Each step has its flag and sets it only after its whole loop went through, so a
// step that was interrupted or failed on an item runs again at the next start; copies replace
// records by id, so a rerun duplicates nothing.
class QuilletBrowserDataMigrator {
 public:
  struct DefaultsKeys {
    static constexpr const char* HasMovedOldBrowserData = "HasMovedOldBrowserData";
    static constexpr const char* hasMigratedTasks = "hasMigratedTasks";
    static constexpr const char* hasMigratedTaskLists = "hasMigratedTaskLists";
    static constexpr const char* hasMigratedQuillets = "hasMigratedQuillets";
  };

  // Re-creates a context note: the quillet manager's createNote. No record when the pair is
  // refused (it never will be migrated); a record that is not stored when storing it failed.
  using CreateNote =
      std::function<std::shared_ptr<Quillet>(const QString& bundleID, const QString& docID, const AttributedString& content)>;

  struct DatabaseFiles {
    QString oldQLDatabase;   // the older edition's store
    QString oldQLBDatabase;  // the older browser edition's store
    QString currentDatabase;
    static DatabaseFiles standard();
  };

  // Opens the older stores for reading, and the current one only when an older one opened, so
  // that nothing is created when there is nothing to migrate. Failed opens are logged.
  QuilletBrowserDataMigrator(UserDefaults& defaults, CreateNote createNote,
                             const DatabaseFiles& files = DatabaseFiles::standard());
  // The standard defaults and the quillet manager.
  QuilletBrowserDataMigrator();
  static QuilletBrowserDataMigrator& shared();

  const std::shared_ptr<ObjectStore>& oldQLDatabase() const { return oldQLDatabase_; }
  const std::shared_ptr<ObjectStore>& oldQLBDatabase() const { return oldQLBDatabase_; }
  const std::shared_ptr<ObjectStore>& currentDatabase() const { return currentDatabase_; }

  // The current store and at least one older store are open; each step checks its own.
  bool canMigrate() const;
  // Runs every step whose flag is not set.
  void migrate();

  // Each returns true when its step went through and its flag was set.
  bool moveOldNotes();
  bool moveOldTasks();
  bool moveOldTaskLists();
  bool moveOldQuillets();

 private:
  enum class Outcome { Done, Skipped, Failed };
  Outcome moveOldNote(const Note& old);
  bool finishStep(const char* flag, bool complete);

  UserDefaults& defaults_;
  CreateNote createNote_;
  std::shared_ptr<ObjectStore> oldQLDatabase_;
  std::shared_ptr<ObjectStore> oldQLBDatabase_;
  std::shared_ptr<ObjectStore> currentDatabase_;
};

}  // namespace quillet
