#pragma once

#include "widgets/SearchFieldMenu.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QSplitter;

namespace quillet {

class TaskListTableViewController;
class TasksTableViewController;

// The Tasks tab: the task lists on the left, the tasks of the selected list on the right. The
// browser window embeds it and hands it the shared search field while it is in front.
class TasksViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDividerPosition = 150;

  explicit TasksViewController(QWidget* parent = nullptr);
  ~TasksViewController() override;

  QSplitter* splitView() const { return splitView_; }
  TaskListTableViewController* taskListTableViewController() const { return taskListTableViewController_; }
  TasksTableViewController* tasksTableViewController() const { return tasksTableViewController_; }

  // The search field while this tab is in front: it gets the "Search By" menu of the task search.
  QLineEdit* searchField() const { return searchMenu_.field(); }
  void setSearchField(QLineEdit* field);
  QMenu* searchMenu() const { return searchMenu_.menu(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void handleSelectTaskListTableView();

  QSplitter* splitView_;
  TaskListTableViewController* taskListTableViewController_;
  TasksTableViewController* tasksTableViewController_;
  SearchFieldMenu searchMenu_;
};

}  // namespace quillet
