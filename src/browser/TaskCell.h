#pragma once

#include <QWidget>
#include <memory>

#include "store/Task.h"

class QCheckBox;

namespace quillet {

class CellTextField;

// The row of one task: its completion checkbox and its title, renamed in place by a double click.
// Ticking stores the completion at once and strikes the title through; when the store refuses,
// the box and the title go back to what is stored.
class TaskCell : public QWidget {
  Q_OBJECT

 public:
  explicit TaskCell(QWidget* parent = nullptr);

  QCheckBox* checkbox() const { return checkbox_; }
  CellTextField* textField() const { return textField_; }

  const std::shared_ptr<Task>& task() const { return task_; }
  // Shows the task: its shown name (also as the tooltip), the box and the strike-through by
  // its completion. None leaves the cell as it is.
  void setTask(std::shared_ptr<Task> task);

  // The checkbox's action: stores the box's state as the task's completion.
  void checkboxChecked();

 private:
  void showCompletion(bool complete);

  QCheckBox* checkbox_;
  CellTextField* textField_;
  std::shared_ptr<Task> task_;
};

}  // namespace quillet
