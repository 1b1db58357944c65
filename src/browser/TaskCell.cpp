/*
 * Shows one task in a row and carries the user's edits back to it. A click on the box runs
 * checkboxChecked, which draws the wanted state, asks the task to store it, and draws again if the
 * task kept the other one. A rename goes through the task-list manager, and a refused one brings
 * the stored title back through setTask.
 */
#include "browser/TaskCell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "browser/TaskListCell.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/TaskListManager.h"
#include "widgets/CellTextField.h"

namespace quillet {

TaskCell::TaskCell(QWidget* parent)
    : QWidget(parent), checkbox_(new QCheckBox(this)), textField_(new CellTextField(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(checkbox_);
  layout->addWidget(textField_, 1);
  checkbox_->setFocusPolicy(Qt::NoFocus);
  connect(checkbox_, &QCheckBox::clicked, this, [this] { checkboxChecked(); });
  TaskListCell::makeRenamable(textField_, [this](const QString& name) {
    // The argument is a copy of the shared pointer, so setTask can move it into task_ without
    // losing the task.
    if (task_ && !TaskListManager::shared().changeTask(task_, name)) setTask(task_);
  });
}

void TaskCell::setTask(std::shared_ptr<Task> task) {
  if (!task) return;
  task_ = std::move(task);
  const QString name = CreationStamp::visibleName(task_->title());
  textField_->setText(name);
  textField_->setToolTip(name);
  textField_->setCursorPosition(0);
  textField_->setFont(TaskListCell::cellFont());
  showCompletion(task_->isComplete());
}

void TaskCell::showCompletion(bool complete) {
  const QSignalBlocker quiet(checkbox_);
  checkbox_->setChecked(complete);
  if (complete)
    textField_->applyStrikethrough();
  else
    textField_->removeStrikethrough();
}

void TaskCell::checkboxChecked() {
  // Qt has already flipped the box when clicked arrives, so this reads what the user wants, not
  // what is stored.
  const bool wanted = checkbox_->isChecked();
  showCompletion(wanted);
  if (!task_) return;
  if (wanted)
    task_->complete();
  else
    task_->incomplete();
  // A refused write leaves the stored task as it was; the cell must not claim otherwise.
  if (task_->isComplete() != wanted) {
    QLOG_ERROR("the task's completion could not be stored; it is shown as stored");
    showCompletion(task_->isComplete());
  }
}

}  // namespace quillet
