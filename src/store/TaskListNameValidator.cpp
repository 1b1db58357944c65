/*
 * Tells whether a listed task list already has exactly this title, case included.
 */
#include "store/TaskListNameValidator.h"

#include "platform/foundation/Shared.h"
#include "store/TaskListManager.h"

namespace quillet {

TaskListNameValidator& TaskListNameValidator::shared() {
  return Shared<TaskListNameValidator>::get([] { return new TaskListNameValidator; });
}

bool TaskListNameValidator::nameExists(const QString& name) const {
  // The shared manager is fetched at each check, not at construction, so it is not created early.
  for (const auto& list : (manager_ ? *manager_ : TaskListManager::shared()).taskLists())
    if (list->title() == name) return true;
  return false;
}

}  // namespace quillet
