#pragma once

#include <memory>
#include <vector>

#include "store/MatchableNames.h"
#include "store/SearchController.h"
#include "store/Task.h"
#include "store/TaskList.h"

namespace quillet {

class ObjectStore;

// The search over task lists: by the visible part of the list's title and by the visible titles
// of its tasks, in lower case. Its "ResultsChanged" carries the controller itself.
class TasksSearchController : public SearchController {
 public:
  struct SearchFields {
    static constexpr std::uint64_t List = 1;
    static constexpr std::uint64_t Task = 2;
  };

  // On the application's store.
  TasksSearchController();
  TasksSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center);

  // The last refresh's results, without the lists deleted since.
  std::vector<std::shared_ptr<TaskList>> results() const { return withoutDeleted(results_); }

  // The tasks of `list` whose whole stored title (stamp included) holds the search text, as typed.
  std::vector<std::shared_ptr<quillet::Task>> taskResultsFromList(const TaskList& list) const;

  void filterTaskList(QAction* sender) { toggleField(sender, SearchFields::List); }
  void filterTask(QAction* sender) { toggleField(sender, SearchFields::Task); }

 protected:
  void computeResults() override;
  std::any resultsChangedObject() override { return this; }

 private:
  std::shared_ptr<ObjectStore> db_;
  std::vector<std::shared_ptr<TaskList>> results_;
  // Every list the last refresh read. Held so that the next keystroke finds them (and their
  // tasks) in memory instead of reading each one back from the file.
  std::vector<std::shared_ptr<TaskList>> searched_;
  // The lists' and tasks' titles as the search compares them.
  MatchableNames names_;
};

}  // namespace quillet
