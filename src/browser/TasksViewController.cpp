/*
 * Places the list table and the task table side by side in a splitter and connects the shared
 * search field to the task search. A SelectTaskList notification hands the keyboard back to the
 * list table.
 */
#include "browser/TasksViewController.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include "browser/TaskListTableViewController.h"
#include "browser/TasksTableViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"
#include "widgets/DeletableTableView.h"
#include "widgets/TabPane.h"

namespace quillet {

// Members are initialized in the order the class declares them, so moving the two pane members in
// the header would also change which pane registers its observers first.
TasksViewController::TasksViewController(QWidget* parent)
    : QWidget(parent),
      splitView_(new QSplitter(Qt::Horizontal, this)),
      // The list table first: its observers must run before the tasks pane's.
      taskListTableViewController_(new TaskListTableViewController(splitView_)),
      tasksTableViewController_(new TasksTableViewController(splitView_)) {
  setWindowTitle(QStringLiteral("Tasks"));
  styleTabPane(*this, *splitView_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitView_);
  splitView_->addWidget(taskListTableViewController_);
  splitView_->addWidget(tasksTableViewController_);
  splitView_->setStretchFactor(1, 1);

  NotificationCenter::defaultCenter().addObserver(QLatin1String(TasksTableViewController::Notifications::SelectTaskList),
                                                  this, [this](const Notification&) { handleSelectTaskListTableView(); });
}

// The observer's lambda captures this, so it has to be gone before the object is.
TasksViewController::~TasksViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void TasksViewController::setSearchField(QLineEdit* field) {
  searchMenu_.install(field, field ? &TaskListManager::shared().searchController() : nullptr);
}

// Spontaneous show events come from the window system, for example when a minimized window
// returns; they leave the divider where the user dragged it.
void TasksViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Every return to the tab puts the divider back where it starts.
  if (!event->spontaneous()) {
    // The minimum of 300 keeps the right pane from getting a negative size before layout. A width
    // of 200 counts as 300, giving 150 and 150 less the handle; a width of 800 gives 150 and 650
    // less the handle.
    const int total = std::max(splitView_->width(), kDividerPosition * 2);
    splitView_->setSizes({kDividerPosition, total - kDividerPosition - splitView_->handleWidth()});
  }
}

void TasksViewController::handleSelectTaskListTableView() {
  DeletableTableView* table = taskListTableViewController_->taskListTableView();
  // While the window is hidden the request is dropped, not kept for later.
  if (table->window()->isVisible()) table->setFocus(Qt::OtherFocusReason);
}

}  // namespace quillet
