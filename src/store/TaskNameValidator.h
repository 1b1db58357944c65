#pragma once

#include <memory>

#include "store/NamedItemValidator.h"
#include "store/TaskList.h"

namespace quillet {

// Task names of one list.
class TaskNameValidator : public NamedItemValidator {
 public:
  std::shared_ptr<TaskList> taskList;

  bool nameExists(const QString& name) const override;
};

}  // namespace quillet
