#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "store/TaskList.h"
#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

class QPushButton;

namespace quillet {

class DeletableTableView;
class NotificationCenter;
struct Notification;

// The left pane of the Tasks tab: every task list (or those the search found), newest first,
// with buttons to add and delete a list. It tells the tasks pane which list is selected through
// notifications and never writes the store itself: the task-list manager does.
class TaskListTableViewController : public QWidget, public DeleteRowDelegate, public InterTableKeyboardNavigationDelegate {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* SelectedTaskListChanged = "SelectedTaskListChanged";
    static constexpr const char* SelectTasks = "SelectTasks";
    static constexpr const char* tasklistreload = "tasklistreload";
    // Posted by the File menu's "New Task List".
    static constexpr const char* CreateTaskList = "CreateTaskList";
  };
  static constexpr int kRowHeight = 25;

  explicit TaskListTableViewController(QWidget* parent = nullptr);
  ~TaskListTableViewController() override;

  DeletableTableView* taskListTableView() const { return taskListTableView_; }
  QPushButton* addTaskListButton() const { return addTaskListButton_; }
  QPushButton* deleteTaskListButton() const { return deleteTaskListButton_; }

  // The list of the selected row; every assignment posts "SelectedTaskListChanged" with it.
  const std::shared_ptr<TaskList>& currentTaskList() const { return currentTaskList_; }
  void setCurrentTaskList(std::shared_ptr<TaskList> list);

  // What the rows show, row 0 first: the lists (the search's results while searching), the
  // last of them first.
  static std::vector<std::shared_ptr<TaskList>> rowSequence();
  // The list row `row` showed at the last reload, or none.
  std::shared_ptr<TaskList> taskListAt(int row) const;

  void addTaskListButtonClicked();
  void deleteTaskListButtonClicked();
  // Asks, beside the row, whether to delete the list that row shows; yes deletes it.
  void deleteRow(int row) override;
  void leftArrow() override {}
  void rightArrow() override;

  // Selects the row of the list with this id and gives the table the keyboard; a list that is
  // not shown is not selected.
  void selectTaskList(const QString& id);
  // Selects row 0, the newest list shown.
  void selectFirstTaskList();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void tableViewSelectionDidChange();
  void handleTaskListCreation(const Notification& notification);
  void handleTaskListDeletion();
  int numberOfRows();
  QWidget* makeCell(int row);
  void focusTable();

  NotificationCenter& center_;
  QPushButton* addTaskListButton_;
  QPushButton* deleteTaskListButton_;
  DeletableTableView* taskListTableView_;
  std::shared_ptr<TaskList> currentTaskList_;
  // The row sequence as the last reload found it; the cells and the selection are read from it.
  std::vector<std::shared_ptr<TaskList>> rows_;
};

}  // namespace quillet
