/*
 * Finds the task lists whose own title or one of whose tasks contains the search text, ignoring
 * case. The base class calls computeResults on each refresh, and the outcome stays in results_
 * until the next one.
 */
#include "store/TasksSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "store/RecordStore.h"
#include "store/TextMatcher.h"

namespace quillet {

TasksSearchController::TasksSearchController()
    : TasksSearchController(RecordStore::open(), NotificationCenter::defaultCenter()) {}

// The field actions capture this controller, so it must outlive the menus built from them.
TasksSearchController::TasksSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center)
    : SearchController(center, {{SearchFields::List, "List", [this](QAction* s) { filterTaskList(s); }},
                                {SearchFields::Task, "Task", [this](QAction* s) { filterTask(s); }}}),
      db_(std::move(db)) {}

void TasksSearchController::computeResults() {
  std::vector<std::shared_ptr<TaskList>> found;
  const QString lowered = searchText().toLower();
  // Empty text drops the held lists and names and leaves the results empty.
  if (lowered.isEmpty()) {
    searched_.clear();
    names_.clear();
  }
  if (!lowered.isEmpty() && db_) {
    const bool byList = isFieldSelected(SearchFields::List), byTask = isFieldSelected(SearchFields::Task);
    const TextMatcher matcher(lowered);
    names_.beginPass();
    searched_ = db_->objects<TaskList>();
    for (const auto& list : searched_) {
      // Tasks are read only if the list's title did not match. Searching "MILK" finds "Groceries"
      // through its task "Buy Milk" while the Task field is on.
      bool hit = byList && matcher.isIn(names_.of(*list, list->title()).lowered);
      if (!hit && byTask) {
        for (const auto& task : list->tasks()) {
          if (matcher.isIn(names_.of(*task, task->title()).lowered)) {
            // One matching task is enough, and stopping here adds the list only once.
            hit = true;
            break;
          }
        }
      }
      if (hit) found.push_back(list);
    }
    names_.endPass();
  }
  results_ = std::move(found);
}

std::vector<std::shared_ptr<Task>> TasksSearchController::taskResultsFromList(const TaskList& list) const {
  // Keeps the list's task order; empty search text matches no task.
  std::vector<std::shared_ptr<Task>> out;
  for (const auto& task : list.tasks())
    if (matches(task->title(), searchText())) out.push_back(task);
  return out;
}

}  // namespace quillet
