/*
 * Configures the table, makes the buttons and stacks them for both panes of the Tasks tab. The
 * callbacks of the Table are moved into the table view, so whatever they capture must live as long
 * as the table may call them. The buttons are returned unconnected; the caller attaches their
 * clicks and enables the delete button.
 */
#include "browser/TaskPane.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/log/Logger.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

namespace {

QPushButton* smallButton(QWidget* parent, const QString& title) {
  auto* button = new QPushButton(title, parent);
  button->setFlat(true);
  button->setFixedSize(24, 22);
  // The tables keep the keyboard; the buttons are for the mouse.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

void TaskPane::setUp(DeletableTableView* table, DeleteRowDelegate* deletes, InterTableKeyboardNavigationDelegate* arrows,
                     Table spec) {
  table->setDeleteDelegate(deletes);
  table->setKeyboardDelegate(arrows);
  table->setColumnCount(1);
  table->setRowHeight(spec.rowHeight);
  table->setNumberOfRows(std::move(spec.numberOfRows));
  table->setTypeSelectText(std::move(spec.shownName));
  // A reload keeps the selection on the record it was on.
  table->setRowIdentity(std::move(spec.identity));
  // The table has the single column set above, so the column argument is ignored.
  table->setCellFactory([makeCell = std::move(spec.makeCell)](int row, int) { return makeCell(row); });
  // Copies the flag into the factory, because spec is gone once setUp returns.
  table->setRowViewFactory([forTasks = spec.forTasks](int) {
    if (!forTasks) QLOG_INFO("");
    CustomRowView rowView;
    rowView.setForTasks(forTasks);
    return std::optional<CustomRowView>(rowView);
  });
}

QPushButton* TaskPane::makeAddButton(QWidget* parent, const QString& toolTip) {
  QPushButton* button = smallButton(parent, QStringLiteral("+"));
  button->setToolTip(toolTip);
  return button;
}

QPushButton* TaskPane::makeDeleteButton(QWidget* parent) {
  QPushButton* button = smallButton(parent, QStringLiteral("\u2212"));
  // A new pane has no selected row, so there is nothing to delete yet.
  button->setEnabled(false);
  return button;
}

void TaskPane::layOut(QWidget* pane, QWidget* top, DeletableTableView* table, QPushButton* add, QPushButton* remove) {
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (top) layout->addWidget(top);
  // The stretch gives spare height to the table, while the button row keeps its own.
  layout->addWidget(table, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 2, 4, 2);
  buttons->setSpacing(2);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

}  // namespace quillet
