#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "store/Task.h"
#include "store/TaskList.h"

namespace quillet {

class NotificationCenter;
class ObjectStore;
class TasksSearchController;
class UserDefaults;

// The task lists of the browser's Tasks tab as a whole: lists them (following the tab's search),
// numbers new lists and tasks, creates the welcome list, creates, renames and deletes lists and
// renames tasks, announcing each change.
class TaskListManager {
 public:
  struct DefaultsKeys {
    static constexpr const char* hasCreatedWelcomeTasks = "hasCreatedWelcomeTasks";
  };
  struct Notifications {
    static constexpr const char* TaskListRenamed = "TaskListRenamed";
    static constexpr const char* TaskRenamed = "TaskRenamed";
    // Declared with the Tasks tab; posted here with the list.
    static constexpr const char* TaskListCreated = "TaskListCreated";
    static constexpr const char* TaskListDeleted = "TaskListDeleted";
  };

  static constexpr const char* kWelcomeTitle = "Welcome!";
  // The tips of the welcome list, in order.
  static const QStringList& welcomeTips();

  struct Collaborators {
    std::shared_ptr<ObjectStore> store;    // null: the application's store
    UserDefaults* defaults = nullptr;      // null: the standard defaults
    NotificationCenter* center = nullptr;  // null: the default center
  };

  TaskListManager();
  explicit TaskListManager(Collaborators collaborators);
  virtual ~TaskListManager();
  TaskListManager(const TaskListManager&) = delete;
  TaskListManager& operator=(const TaskListManager&) = delete;

  static TaskListManager& shared();

  TasksSearchController& searchController() { return *searchController_; }

  // While the Tasks search is on, its results; otherwise every list in the store's order.
  virtual std::vector<std::shared_ptr<TaskList>> taskLists() const;
  // Stores "Welcome!" with the five tips, posts "TaskListCreated", sets "hasCreatedWelcomeTasks".
  virtual void createWelcomeTaskList();
  // "" while no list title holds "New Task List", else their number + 1.
  virtual QString newTaskListNameSuffix() const;
  // "" while no task of `list` has a title holding "New Task", else their number + 1.
  QString newTaskNameSuffix(const TaskList& list) const;

  // A list titled `name` plus a stamp, holding one "New Task"; posts "TaskListCreated" with it,
  // also when the store refused it.
  std::shared_ptr<TaskList> createTaskList(const QString& name);
  // Deletes the list with this id and its tasks; posts "TaskListDeleted" with it. An id that no
  // list has changes nothing; a refused transaction is logged and posts nothing.
  bool deleteTaskList(const QString& id);
  // A fresh stamp after the typed name; posts "TaskListRenamed" / "TaskRenamed" on success.
  bool renameTaskList(const std::shared_ptr<TaskList>& list, const QString& name);
  bool changeTask(const std::shared_ptr<Task>& task, const QString& name);

 private:
  std::shared_ptr<TaskList> storeNewList(const QString& title, const char* operation);
  bool storeTitle(const std::shared_ptr<Record>& record, const std::function<void()>& setTitle, const char* operation);

  std::unique_ptr<TasksSearchController> searchController_;
  std::shared_ptr<ObjectStore> db_;
  UserDefaults* defaults_;
  NotificationCenter* center_;
};

}  // namespace quillet
