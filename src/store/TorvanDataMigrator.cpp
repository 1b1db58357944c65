/*
 * Runs the migration of the older edition's data in two steps and keeps the flag that says it is
 * done. The preferences go first, under a flag of their own, then the note files; once both steps
 * are past, the finished mark is stored and announced. migrate() does not look at hasMigrated()
 * itself, so the caller has to ask first.
 */
#include "store/TorvanDataMigrator.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/DatabaseMover.h"
#include "store/DefaultsMigrator.h"
#include "store/NoteFileMover.h"

namespace quillet {

// The collaborators are held by reference, so the objects passed in must outlive the migrator.
TorvanDataMigrator::TorvanDataMigrator(UserDefaults& defaults, NotificationCenter& center,
                                       DefaultsMigrator& defaultsMigrator, NoteFileMover& noteFileMover,
                                       DatabaseMover& databaseMover)
    : defaults_(defaults),
      center_(center),
      defaultsMigrator_(defaultsMigrator),
      noteFileMover_(noteFileMover),
      databaseMover_(databaseMover) {}

TorvanDataMigrator::TorvanDataMigrator()
    : TorvanDataMigrator(UserDefaults::standard(), NotificationCenter::defaultCenter(), DefaultsMigrator::shared(),
                         NoteFileMover::shared(), DatabaseMover::shared()) {}

TorvanDataMigrator& TorvanDataMigrator::shared() {
  return Shared<TorvanDataMigrator>::get([] { return new TorvanDataMigrator; });
}

bool TorvanDataMigrator::migrate() {
  // A run that stopped after the preferences were copied must not copy them over again: this
  // start's own changes would be lost.
  if (!defaults_.boolForKey(QLatin1String(DefaultsMigrator::DefaultsKeys::hasMigratedTorvanDefaults)))
    defaultsMigrator_.migrateTorvanDefaults();
  if (!noteFileMover_.moveNoteFiles()) {
    QLOG_ERROR("the older edition's note files could not be copied; the migration is tried again at the next start");
    return false;
  }
  markMigrationFinished();
  return true;
}

// The flag is stored before the post, so an observer that asks hasMigrated() in response already
// finds it set.
void TorvanDataMigrator::markMigrationFinished() {
  defaults_.setBool(QLatin1String(DefaultsKeys::HasMigratedTorvanData), true);
  center_.post(QLatin1String(Notifications::TorvanMigrationFinished));
}

bool TorvanDataMigrator::hasMigrated() const {
  return defaults_.boolForKey(QLatin1String(DefaultsKeys::HasMigratedTorvanData));
}

// Clears this flag only: if the preferences' own flag is set, a later migrate() goes straight to
// the note files.
void TorvanDataMigrator::resetMigrationStatus() {
  defaults_.setBool(QLatin1String(DefaultsKeys::HasMigratedTorvanData), false);
}

}  // namespace quillet
