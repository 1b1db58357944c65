#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "store/Task.h"
#include "store/TaskList.h"
#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

class QLabel;
class QPushButton;

namespace quillet {

class DeletableTableView;
class NotificationCenter;
struct Notification;

// The right pane of the Tasks tab: the tasks of the list selected on the left, oldest first,
// under the list's name, with buttons to add and delete a task. It follows the list table only
// through notifications and changes tasks only through the store's own operations.
class TasksTableViewController : public QWidget, public DeleteRowDelegate, public InterTableKeyboardNavigationDelegate {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* SelectTaskList = "SelectTaskList";
    // Posted by the File menu's "New Task".
    static constexpr const char* CreateTask = "CreateTask";
  };
  static constexpr int kRowHeight = 30;
  static constexpr int kEditNewTaskDelayMs = 300;

  explicit TasksTableViewController(QWidget* parent = nullptr);
  ~TasksTableViewController() override;

  DeletableTableView* tasksTableView() const { return tasksTableView_; }
  QPushButton* addTaskButton() const { return addTaskButton_; }
  QPushButton* deleteTaskButton() const { return deleteTaskButton_; }
  QLabel* listTitleLabel() const { return listTitleLabel_; }

  // The list the pane shows; it does not keep the list alive. Each assignment refreshes the pane.
  std::shared_ptr<TaskList> selectedTaskList() const { return selectedTaskList_.lock(); }
  void setSelectedTaskList(const std::shared_ptr<TaskList>& list);

  // What the rows show: no list, nothing; while the search looks at tasks, the list's tasks that
  // match; otherwise all its tasks in their stored order.
  static std::vector<std::shared_ptr<Task>> taskRows(const std::shared_ptr<TaskList>& list);
  std::shared_ptr<Task> taskAt(int row) const;

  void addTaskButtonClicked();
  void deleteTaskButtonClicked();
  // Asks, beside the selected row, whether to delete its task (the table calls this with it).
  void deleteRow(int row) override;
  void leftArrow() override;
  void rightArrow() override {}

  void selectFirstTask();
  // Selects the row of the task with this id and gives the table the keyboard.
  void selectTask(const QString& id);
  // Puts the title of the task with this id into editing, without selecting its row.
  void beginEditingForNewTask(const QString& id);

 private:
  void registerForNotifications();
  void handleTaskListSelected(const Notification& notification);
  void handleTaskListRenamed();
  void handleTaskAdded(const Notification& notification);
  int rowOf(const QString& taskID) const;
  int numberOfRows();
  QWidget* makeCell(int row);

  NotificationCenter& center_;
  QLabel* listTitleLabel_;
  DeletableTableView* tasksTableView_;
  QPushButton* addTaskButton_;
  QPushButton* deleteTaskButton_;
  std::weak_ptr<TaskList> selectedTaskList_;
  // The rows as the last reload found them.
  std::vector<std::shared_ptr<Task>> rows_;
};

}  // namespace quillet
