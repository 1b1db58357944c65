#pragma once

#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace quillet {

class DeletableTableView;
class DeleteRowDelegate;
class InterTableKeyboardNavigationDelegate;

// What the two panes of the Tasks tab share: a table above a row of small add and delete
// buttons, the table set up as its controller's data source and delegate.
class TaskPane {
 public:
  struct Table {
    int rowHeight = 25;
    bool forTasks = false;                       // the rounded outline of task rows
    std::function<int()> numberOfRows;           // read at each reload
    std::function<QString(int row)> shownName;   // for type-select
    std::function<QWidget*(int row)> makeCell;
    std::function<QString(int row)> identity;   // the record id a row shows; none: a reload clears the selection
  };
  template <class Controller>
  static void setUp(DeletableTableView* table, Controller* controller, Table spec) {
    setUp(table, static_cast<DeleteRowDelegate*>(controller),
          static_cast<InterTableKeyboardNavigationDelegate*>(controller), std::move(spec));
  }
  static void setUp(DeletableTableView* table, DeleteRowDelegate* deletes, InterTableKeyboardNavigationDelegate* arrows,
                    Table spec);

  static QPushButton* makeAddButton(QWidget* parent, const QString& toolTip);
  static QPushButton* makeDeleteButton(QWidget* parent);
  // Lays `pane` out: `top` (if any), the table, then the buttons.
  static void layOut(QWidget* pane, QWidget* top, DeletableTableView* table, QPushButton* add, QPushButton* remove);
};

}  // namespace quillet
