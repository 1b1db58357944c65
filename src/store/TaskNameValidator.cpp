/*
 * Looks for an exact, case-sensitive title among one list's tasks; without a list, no name exists.
 */
#include "store/TaskNameValidator.h"

namespace quillet {

bool TaskNameValidator::nameExists(const QString& name) const {
  if (!taskList) return false;
  for (const auto& task : taskList->tasks())
    if (task->title() == name) return true;
  return false;
}

}  // namespace quillet
