#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>

#include "store/TaskList.h"

namespace quillet {

class CellTextField;

// The row of one task list: its shown name, renamed in place by a double click.
class TaskListCell : public QWidget {
  Q_OBJECT

 public:
  explicit TaskListCell(QWidget* parent = nullptr);

  CellTextField* textField() const { return textField_; }

  const std::shared_ptr<TaskList>& taskList() const { return taskList_; }
  // Shows the list's shown name; none leaves the cell as it is.
  void setTaskList(std::shared_ptr<TaskList> list);

  // What the names of the Tasks tab are drawn in.
  static QFont cellFont();
  // Lets a double click rename the item in place: an empty name is refused with the system beep
  // and the field stays in editing; any other name, as typed, goes to `rename`.
  static void makeRenamable(CellTextField* field, std::function<void(const QString& name)> rename);

 private:
  CellTextField* textField_;
  std::shared_ptr<TaskList> taskList_;
};

}  // namespace quillet
