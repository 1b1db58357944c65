#include "browser/TaskListTableViewController.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "browser/TaskDeletePrompt.h"
#include "browser/TaskListCell.h"
#include "browser/TaskPane.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/SearchController.h"
#include "store/TaskListManager.h"
#include "widgets/ConfirmDeleteViewController.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

TaskListTableViewController::TaskListTableViewController(QWidget* parent)
    : QWidget(parent),
      center_(NotificationCenter::defaultCenter()),
      addTaskListButton_(TaskPane::makeAddButton(this, QStringLiteral("Add List - command-l"))),
      deleteTaskListButton_(TaskPane::makeDeleteButton(this)),
      taskListTableView_(new DeletableTableView(this)) {
  TaskPane::layOut(this, nullptr, taskListTableView_, addTaskListButton_, deleteTaskListButton_);
  connect(addTaskListButton_, &QPushButton::clicked, this, [this] { addTaskListButtonClicked(); });
  connect(deleteTaskListButton_, &QPushButton::clicked, this, [this] { deleteTaskListButtonClicked(); });

  DeletableTableView* table = taskListTableView_;
  TaskPane::setUp(table, this,
                  {kRowHeight, false, [this] { return numberOfRows(); },
                   [this](int row) {
                     const auto list = taskListAt(row);
                     return list ? CreationStamp::visibleName(list->title()) : QString();
                   },
                   // No row identity: a reload empties the tasks pane, so it clears the
                   // selection too rather than leave a list highlighted whose tasks are gone.
                   [this](int row) { return makeCell(row); }, {}});
  connect(table, &DeletableTableView::selectionDidChange, this, [this] { tableViewSelectionDidChange(); });

  // These observers come before the tasks pane's, so on a list's creation or deletion this table
  // has reloaded (and so emptied the pane) before the pane hears of it.
  center_.addObserver(QLatin1String(TaskListManager::Notifications::TaskListCreated), this,
                      [this](const Notification& n) { handleTaskListCreation(n); });
  center_.addObserver(QLatin1String(TaskListManager::Notifications::TaskListDeleted), this,
                      [this](const Notification&) { handleTaskListDeletion(); });
  // New search results change what taskLists() returns, so the snapshot has to be taken again.
  center_.addObserver(QLatin1String(SearchController::Notifications::ResultsChanged), this,
                      [this](const Notification&) { taskListTableView_->reloadData(); });
  center_.addObserver(QLatin1String(Notifications::CreateTaskList), this,
                      [this](const Notification&) { addTaskListButtonClicked(); });
  // The first reload comes last because it needs the callbacks given in setUp() and fills rows_
  // for the first time.
  table->reloadData();
}

// The handlers capture this and sit in the default centre, not in this object, so they have to be
// removed before it goes.
TaskListTableViewController::~TaskListTableViewController() { center_.removeObserver(this); }

void TaskListTableViewController::setCurrentTaskList(std::shared_ptr<TaskList> list) {
  currentTaskList_ = std::move(list);
  // Without a list the notification carries an empty std::any, which the tasks pane takes as no
  // selection. The value is stored first, so an observer that asks for currentTaskList() already
  // gets the new one.
  center_.post(QLatin1String(Notifications::SelectedTaskListChanged),
               currentTaskList_ ? std::any(currentTaskList_) : std::any());
}

std::vector<std::shared_ptr<TaskList>> TaskListTableViewController::rowSequence() {
  auto lists = TaskListManager::shared().taskLists();
  // Reverses a local copy and leaves the manager's order alone: lists A, B, C give the rows C, B,
  // A, with C in row 0.
  std::reverse(lists.begin(), lists.end());
  return lists;
}

std::shared_ptr<TaskList> TaskListTableViewController::taskListAt(int row) const {
  // A negative row is how the table reports no selection, so callers may pass selectedRow()
  // directly and get null.
  if (row < 0 || row >= int(rows_.size())) return nullptr;
  return rows_[size_t(row)];
}

int TaskListTableViewController::numberOfRows() {
  // Every reload empties the tasks pane until a list is selected again.
  center_.post(QLatin1String(Notifications::tasklistreload));
  // Nothing else refills rows_. Between reloads every row lookup therefore agrees with what the
  // table shows, even when the manager's lists have changed.
  rows_ = rowSequence();
  return int(rows_.size());
}

QWidget* TaskListTableViewController::makeCell(int row) {
  const auto list = taskListAt(row);
  if (!list) return nullptr;
  auto* cell = new TaskListCell;
  cell->setTaskList(list);
  return cell;
}

void TaskListTableViewController::tableViewSelectionDidChange() {
  deleteTaskListButton_->setEnabled(taskListTableView_->hasSelection());
  // With nothing selected taskListAt() gives null, so losing the selection also clears the current
  // list and tells the tasks pane.
  setCurrentTaskList(taskListAt(taskListTableView_->selectedRow()));
}

void TaskListTableViewController::addTaskListButtonClicked() {
  TaskListManager& manager = TaskListManager::shared();
  // Only the store is changed here; the row appears, and is selected, when the TaskListCreated
  // notification reaches handleTaskListCreation().
  manager.createTaskList(QStringLiteral("New Task List ") + manager.newTaskListNameSuffix());
}

void TaskListTableViewController::deleteTaskListButtonClicked() {
  const int row = taskListTableView_->selectedRow();
  if (row >= 0) deleteRow(row);
}

void TaskListTableViewController::deleteRow(int row) {
  const auto list = taskListAt(row);
  if (!list) return;
  auto* cell = qobject_cast<TaskListCell*>(taskListTableView_->viewAt(row, 0));
  // The popover is placed relative to the cell, so without a cell the question is not asked and
  // nothing is deleted.
  if (!cell) return;
  // The answer may come after the list changed or went: it is deleted by its id.
  const QString id = list->id();
  TaskDeletePrompt::present(this, cell, list->title(), [id] { TaskListManager::shared().deleteTaskList(id); });
}

void TaskListTableViewController::rightArrow() { center_.post(QLatin1String(Notifications::SelectTasks)); }

void TaskListTableViewController::selectTaskList(const QString& id) {
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row]->id() != id) continue;
    taskListTableView_->selectRowAlone(int(row));
    focusTable();
    return;
  }
}

void TaskListTableViewController::selectFirstTaskList() {
  const auto lists = TaskListManager::shared().taskLists();
  // back() is the list in row 0, because rowSequence() reverses the same sequence. The selection
  // goes by id, so it finds the row in the current snapshot.
  if (!lists.empty()) selectTaskList(lists.back()->id());
}

void TaskListTableViewController::focusTable() {
  // Focus is requested only in a visible window, so selecting a row while the window is hidden
  // does not move the keyboard focus.
  if (taskListTableView_->window()->isVisible()) taskListTableView_->setFocus(Qt::OtherFocusReason);
}

void TaskListTableViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; the user's selection is left alone then.
  if (!event->spontaneous()) selectFirstTaskList();
}

void TaskListTableViewController::handleTaskListCreation(const Notification& notification) {
  taskListTableView_->reloadData();
  const auto* list = notification.objectAs<std::shared_ptr<TaskList>>();
  if (!list || !*list) return;
  const QString id = (*list)->id();
  // The selection is made later, by id and not by row, since the rows may shift within those 100
  // ms; a list that is gone by then is not found and nothing happens. Passing this as the context
  // cancels the call if the controller is destroyed first.
  QTimer::singleShot(100, this, [this, id] { selectTaskList(id); });
}

void TaskListTableViewController::handleTaskListDeletion() {
  taskListTableView_->reloadData();
  // Read straight from the table, so the button's state does not depend on the reload emitting
  // selectionDidChange.
  deleteTaskListButton_->setEnabled(taskListTableView_->hasSelection());
}

}  // namespace quillet
