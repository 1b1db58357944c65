#pragma once

#include "store/NamedItemValidator.h"

namespace quillet {

class TaskListManager;

// Task-list names among the lists the Tasks tab shows (the search results while searching).
class TaskListNameValidator : public NamedItemValidator {
 public:
  explicit TaskListNameValidator(TaskListManager* manager = nullptr) : manager_(manager) {}
  static TaskListNameValidator& shared();

  bool nameExists(const QString& name) const override;

 private:
  TaskListManager* manager_;  // null: the shared manager
};

}  // namespace quillet
