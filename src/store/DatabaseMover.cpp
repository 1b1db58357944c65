/*
 * Answers from the standard defaults whether the flag for a moved database is set, and hands out
 * one shared instance.
 */
#include "store/DatabaseMover.h"

#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"

namespace quillet {

DatabaseMover& DatabaseMover::shared() { return Shared<DatabaseMover>::get([] { return new DatabaseMover; }); }

bool DatabaseMover::hasMovedDatabase() const {
  return UserDefaults::standard().boolForKey(QLatin1String(DefaultsKeys::HasMovedDatabase));
}

}  // namespace quillet
