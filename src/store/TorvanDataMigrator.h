#pragma once

namespace quillet {

class DatabaseMover;
class DefaultsMigrator;
class NoteFileMover;
class NotificationCenter;
class UserDefaults;

// The migration from the older edition: its preferences and its note files, once, on the first
// start of this edition.
class TorvanDataMigrator {
 public:
  struct DefaultsKeys {
    static constexpr const char* HasMigratedTorvanData = "HasMigratedTorvanData";
  };
  struct Notifications {
    static constexpr const char* TorvanMigrationFinished = "TorvanMigrationFinished";
  };

  TorvanDataMigrator(UserDefaults& defaults, NotificationCenter& center, DefaultsMigrator& defaultsMigrator,
                     NoteFileMover& noteFileMover, DatabaseMover& databaseMover);
  // The standard defaults, the default center and the shared helpers.
  TorvanDataMigrator();
  static TorvanDataMigrator& shared();

  DefaultsMigrator& defaultsMigrator() const { return defaultsMigrator_; }
  NoteFileMover& noteFileMover() const { return noteFileMover_; }
  DatabaseMover& databaseMover() const { return databaseMover_; }

  // The start-up step, run while hasMigrated() is false: the preferences, then the note files,
  // then the mark. A note-file copy that failed leaves the migration unmarked (and the storage
  // folder without a half copy), so the next start finishes it; missing older data does not.
  // True when the migration was marked finished.
  bool migrate();
  // Stores the flag, then posts "TorvanMigrationFinished".
  void markMigrationFinished();
  bool hasMigrated() const;
  void resetMigrationStatus();

 private:
  UserDefaults& defaults_;
  NotificationCenter& center_;
  DefaultsMigrator& defaultsMigrator_;
  NoteFileMover& noteFileMover_;
  DatabaseMover& databaseMover_;
};

}  // namespace quillet
