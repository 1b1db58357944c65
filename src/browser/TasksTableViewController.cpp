#include "browser/TasksTableViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "browser/TaskCell.h"
#include "browser/TaskDeletePrompt.h"
#include "browser/TaskListTableViewController.h"
#include "browser/TaskPane.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"
#include "widgets/CellTextField.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

TasksTableViewController::TasksTableViewController(QWidget* parent)
    : QWidget(parent),
      center_(NotificationCenter::defaultCenter()),
      listTitleLabel_(new QLabel(this)),
      tasksTableView_(new DeletableTableView(this)),
      addTaskButton_(TaskPane::makeAddButton(this, QStringLiteral("Add Task - command-t"))),
      deleteTaskButton_(TaskPane::makeDeleteButton(this)) {
  listTitleLabel_->setContentsMargins(10, 6, 10, 6);
  QFont titleFont = listTitleLabel_->font();
  titleFont.setBold(true);
  listTitleLabel_->setFont(titleFont);
  listTitleLabel_->setText(QString());
  TaskPane::layOut(this, listTitleLabel_, tasksTableView_, addTaskButton_, deleteTaskButton_);
  connect(addTaskButton_, &QPushButton::clicked, this, [this] { addTaskButtonClicked(); });
  connect(deleteTaskButton_, &QPushButton::clicked, this, [this] { deleteTaskButtonClicked(); });
  // No list is selected yet, so a task would have nowhere to go; setSelectedTaskList() enables the
  // button.
  addTaskButton_->setEnabled(false);

  DeletableTableView* table = tasksTableView_;
  TaskPane::setUp(table, this,
                  {kRowHeight, true, [this] { return numberOfRows(); },
                   [this](int row) {
                     const auto task = taskAt(row);
                     return task ? CreationStamp::visibleName(task->title()) : QString();
                   },
                   [this](int row) { return makeCell(row); },
                   [this](int row) {
                     // The id ties the selection to the task and not to its position: with a, b, c
                     // shown and c selected, removing a leaves c selected, now in row 1.
                     const auto task = taskAt(row);
                     return task ? task->id() : QString();
                   }});
  connect(table, &DeletableTableView::selectionDidChange, this,
          [this] { deleteTaskButton_->setEnabled(tasksTableView_->hasSelection()); });
  // The handlers reload the table, so they are registered only once it has its callbacks.
  registerForNotifications();
  table->reloadData();
}

// Drops every handler registered under this; they capture the controller and would otherwise be
// called after its end.
TasksTableViewController::~TasksTableViewController() { center_.removeObserver(this); }

void TasksTableViewController::registerForNotifications() {
  QLOG_INFO("registerForNotifications()");
  const auto observe = [this](const char* name, std::function<void(const Notification&)> handler) {
    // Passing this as the observer is what lets the destructor remove all these handlers with one
    // call.
    center_.addObserver(QLatin1String(name), this, std::move(handler));
  };
  const auto reload = [this](const Notification&) { tasksTableView_->reloadData(); };
  observe(Notifications::CreateTask, [this](const Notification&) { addTaskButtonClicked(); });
  observe(TaskListTableViewController::Notifications::SelectTasks, [this](const Notification&) {
    QLOG_INFO("handleSelectTasks(_:)");
    selectFirstTask();
  });
  observe(TaskListTableViewController::Notifications::SelectedTaskListChanged,
          [this](const Notification& n) { handleTaskListSelected(n); });
  // The pane is emptied whichever list was deleted, as the list table's own reload clears its
  // selection as well.
  observe(TaskListManager::Notifications::TaskListDeleted, [this](const Notification&) {
    setSelectedTaskList(nullptr);
    tasksTableView_->reloadData();
  });
  observe(TaskListManager::Notifications::TaskListRenamed, [this](const Notification&) { handleTaskListRenamed(); });
  observe(TaskList::Notifications::TaskRemoved, reload);
  observe(TaskList::Notifications::TaskAdded, [this](const Notification& n) { handleTaskAdded(n); });
  // The list table posts this at the start of each of its reloads, before it has new rows; the
  // pane stays empty until a selection names a list again.
  observe(TaskListTableViewController::Notifications::tasklistreload,
          [this](const Notification&) { setSelectedTaskList(nullptr); });
  observe(TaskListManager::Notifications::TaskRenamed, reload);
}

void TasksTableViewController::setSelectedTaskList(const std::shared_ptr<TaskList>& list) {
  // The list has to be stored before the reload at the end, because numberOfRows() reads it from
  // here. With null the title is blank, the add button is disabled and the table comes out empty.
  selectedTaskList_ = list;
  addTaskButton_->setEnabled(list != nullptr);
  listTitleLabel_->setText(list ? CreationStamp::visibleName(list->title()) : QString());
  tasksTableView_->reloadData();
}

std::vector<std::shared_ptr<Task>> TasksTableViewController::taskRows(const std::shared_ptr<TaskList>& list) {
  if (!list) return {};
  const TasksSearchController& search = TaskListManager::shared().searchController();
  // Both conditions are needed: a search that does not look at tasks must not hide any, so the
  // list is then shown whole.
  if (search.isSearching() && search.isFieldSelected(TasksSearchController::SearchFields::Task))
    return search.taskResultsFromList(*list);
  return list->tasks();
}

std::shared_ptr<Task> TasksTableViewController::taskAt(int row) const {
  // Answers null for a row outside the snapshot, which makeCell() and the table's name and
  // identity callbacks each check for.
  if (row < 0 || row >= int(rows_.size())) return nullptr;
  return rows_[size_t(row)];
}

int TasksTableViewController::rowOf(const QString& taskID) const {
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row]->id() == taskID) return int(row);
  // -1 covers a task that is not in the snapshot, such as one the search has filtered out or one
  // removed before the last reload.
  return -1;
}

int TasksTableViewController::numberOfRows() {
  // Although the list is held weakly, rows_ owns its tasks, so the tasks on show stay alive until
  // the next reload even if their list goes.
  rows_ = taskRows(selectedTaskList());
  return int(rows_.size());
}

QWidget* TasksTableViewController::makeCell(int row) {
  const auto task = taskAt(row);
  if (!task) return nullptr;
  auto* cell = new TaskCell;
  cell->setTask(task);
  return cell;
}

void TasksTableViewController::handleTaskListSelected(const Notification& notification) {
  const auto* list = notification.objectAs<std::shared_ptr<TaskList>>();
  // A notification without a list, as posted when the selection is lost, empties the pane.
  setSelectedTaskList(list ? *list : nullptr);
}

void TasksTableViewController::handleTaskListRenamed() {
  // Renaming a list alters no task row, so rereading the title is enough and the table is not
  // reloaded.
  if (const auto list = selectedTaskList()) listTitleLabel_->setText(CreationStamp::visibleName(list->title()));
}

void TasksTableViewController::handleTaskAdded(const Notification& notification) {
  QLOG_INFO("handleTaskAdded(_:)");
  // The reload comes first so that the snapshot contains the new task when the timer looks it up.
  tasksTableView_->reloadData();
  const auto* task = notification.objectAs<std::shared_ptr<Task>>();
  if (!task || !*task) return;
  const QString id = (*task)->id();
  // Editing starts after 300 ms and goes by id, as the row may have moved meanwhile; if the task
  // is no longer shown, beginEditingForNewTask() does nothing. The context argument cancels the
  // call if the controller is destroyed.
  QTimer::singleShot(kEditNewTaskDelayMs, this, [this, id] { beginEditingForNewTask(id); });
}

void TasksTableViewController::addTaskButtonClicked() {
  QLOG_INFO("addTaskButtonClicked(_:)");
  const auto list = selectedTaskList();
  if (!list) return;
  // The new row and the editing of its title follow from the TaskAdded notification, not from
  // here.
  list->addTask(QStringLiteral("New Task ") + TaskListManager::shared().newTaskNameSuffix(*list));
}

void TasksTableViewController::deleteTaskButtonClicked() {
  const int row = tasksTableView_->selectedRow();
  if (row >= 0) deleteRow(row);
}

void TasksTableViewController::deleteRow(int) {
  // The selected row, whatever the caller thought it was.
  const int row = tasksTableView_->selectedRow();
  if (row < 0) return;
  auto* cell = qobject_cast<TaskCell*>(tasksTableView_->viewAt(row, 0));
  if (!cell || !cell->task()) return;
  // Taken from the cell, so the task deleted is the one the question names, even if the selection
  // moves before the answer.
  const QString id = cell->task()->id();
  TaskDeletePrompt::present(this, cell, cell->task()->title(), [this, id] {
    // The answer may come after the pane lost its list or the task went: then nothing goes.
    const auto list = selectedTaskList();
    if (!list) return;
    for (const auto& task : list->tasks()) {
      if (task->id() != id) continue;
      list->removeTask(task);
      // The loop must end here: removeTask() may change the sequence being walked.
      return;
    }
  });
}

void TasksTableViewController::leftArrow() {
  // Row -1 means no row. The selection is dropped before the notification goes out, so its
  // observers find no task selected.
  tasksTableView_->selectRowAlone(-1);
  center_.post(QLatin1String(Notifications::SelectTaskList));
}

void TasksTableViewController::selectFirstTask() {
  const auto list = selectedTaskList();
  if (!list) return;
  const auto tasks = list->tasks();
  // Goes by id through selectTask(), which looks the row up in the snapshot; an empty list selects
  // nothing.
  if (!tasks.empty()) selectTask(tasks.front()->id());
}

void TasksTableViewController::selectTask(const QString& id) {
  const int row = rowOf(id);
  if (row < 0) return;
  tasksTableView_->selectRowAlone(row);
  // As in the list table, the row is selected in any case but the keyboard is taken only in a
  // visible window.
  if (tasksTableView_->window()->isVisible()) tasksTableView_->setFocus(Qt::OtherFocusReason);
}

void TasksTableViewController::beginEditingForNewTask(const QString& id) {
  const int row = rowOf(id);
  if (row < 0) return;
  QLOG_INFO("Should edit task {}", id);
  // The order matters: the row is scrolled into view and the cell views are updated before
  // viewAt() is asked for the cell to edit.
  tasksTableView_->scrollTo(tasksTableView_->model()->index(row, 0));
  tasksTableView_->updateCellViews();
  // Where the row has no task cell the cast gives null and editing does not start; the task itself
  // stays as it was added.
  if (auto* cell = qobject_cast<TaskCell*>(tasksTableView_->viewAt(row, 0))) cell->textField()->enterEditing();
}

}  // namespace quillet
