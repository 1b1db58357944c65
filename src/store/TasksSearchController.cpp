#include "store/TasksSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"

namespace quillet {

TasksSearchController::TasksSearchController()
    : TasksSearchController(RecordStore::open(), NotificationCenter::defaultCenter()) {}

TasksSearchController::TasksSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center)
    : SearchController(center, {{SearchFields::List, "List", [this](QAction* s) { filterTaskList(s); }},
                                {SearchFields::Task, "Task", [this](QAction* s) { filterTask(s); }}}),
      db_(std::move(db)) {}

void TasksSearchController::computeResults() {
  std::vector<std::shared_ptr<TaskList>> found;
  const QString lowered = searchText().toLower();
  if (lowered.isEmpty()) searched_.clear();
  if (!lowered.isEmpty() && db_) {
    searched_ = db_->objects<TaskList>();
    for (const auto& list : searched_) {
      bool hit = isFieldSelected(SearchFields::List) &&
                 matches(CreationStamp::visibleName(list->title()).toLower(), lowered);
      if (!hit && isFieldSelected(SearchFields::Task)) {
        for (const auto& task : list->tasks()) {
          if (matches(CreationStamp::visibleName(task->title()).toLower(), lowered)) {
            hit = true;
            break;
          }
        }
      }
      if (hit) found.push_back(list);
    }
  }
  results_ = std::move(found);
}

std::vector<std::shared_ptr<Task>> TasksSearchController::taskResultsFromList(const TaskList& list) const {
  std::vector<std::shared_ptr<Task>> out;
  for (const auto& task : list.tasks())
    if (matches(task->title(), searchText())) out.push_back(task);
  return out;
}

}  // namespace quillet
