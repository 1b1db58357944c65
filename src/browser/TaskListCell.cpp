/*
 * Shows a task list's name in a row and supplies the in-place renaming and the font that task rows
 * use too. A finished edit must pass the empty check before it reaches the rename callback; here
 * that callback redraws the field from the list, whatever the manager did with the name.
 */
#include "browser/TaskListCell.h"

#include <QHBoxLayout>

#include "platform/text/Font.h"
#include "platform/workspace/Workspace.h"
#include "store/CreationStamp.h"
#include "store/TaskListManager.h"
#include "widgets/CellTextField.h"

namespace quillet {

TaskListCell::TaskListCell(QWidget* parent) : QWidget(parent), textField_(new CellTextField(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 4, 0);
  layout->addWidget(textField_, 1);
  makeRenamable(textField_, [this](const QString& name) {
    if (!taskList_) return;
    TaskListManager::shared().renameTaskList(taskList_, name);
    // The stored name as the table shows it: trimmed, and the old one when the store refused.
    setTaskList(taskList_);
  });
}

void TaskListCell::setTaskList(std::shared_ptr<TaskList> list) {
  if (!list) return;
  taskList_ = std::move(list);
  textField_->setText(CreationStamp::visibleName(taskList_->title()));
  textField_->setCursorPosition(0);
  textField_->setFont(cellFont());
}

QFont TaskListCell::cellFont() { return Font::withFamily(QStringLiteral("Helvetica Neue"), 12).toQFont(); }

void TaskListCell::makeRenamable(CellTextField* field, std::function<void(const QString& name)> rename) {
  field->setDoubleClickAction(CellTextField::DoubleClick::EnterEditing);
  field->setShouldEndEditing([](const QString& text) {
    // Nothing is trimmed here: a single space counts as a name, ends the editing and goes on to
    // rename.
    if (!text.isEmpty()) return true;
    Workspace::shared().beep();
    return false;
  });
  // Checks for empty text again, so rename never gets an empty name even if editing ends some
  // other way.
  field->setDidEndEditing([rename = std::move(rename)](CellTextField* f) {
    if (!f->text().isEmpty()) rename(f->text());
  });
}

}  // namespace quillet
