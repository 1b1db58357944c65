// Floor widgets/: what the browser and the script browser share (tables, rows, cell fields,
// confirmations, segmented control, split view, window-controller base); store/, platform/ below.
#pragma once

#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "widgets/CustomRowView.h"
#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

class QAbstractTableModel;

namespace quillet {


// The table of the browser's five lists. It is a view-based table: its controller says how many
// rows there are and makes a cell widget for each row and column on screen (cells only exist for
// the rows that are shown, and are made again after a reload or a scroll), and a row view that
// draws the row under its cells.
//
// Keys: forward delete and backspace delete the selected row through the delete delegate, the
// left and right arrows go to the keyboard delegate, and space clicks the buttons of the selected
// row's task cell (a cell widget of a class named TaskCell: its direct child buttons, in order). None of these five reaches Qt's table handling; every other key does (up and
// down, type-select, Tab).
//
// A reload keeps the selection on the same item when the controller names its rows' items
// (setRowIdentity); otherwise, or when that item is gone, the selection goes and the change is
// announced.
class DeletableTableView : public QTableView {
  Q_OBJECT

 public:
  using CellFactory = std::function<QWidget*(int row, int column)>;
  using RowViewFactory = std::function<std::optional<CustomRowView>(int row)>;

  explicit DeletableTableView(QWidget* parent = nullptr);
  ~DeletableTableView() override;

  // Not owned. A delegate that is also a QObject reads as none once it is destroyed.
  DeleteRowDelegate* deleteDelegate() const { return deleteDelegate_.get(); }
  void setDeleteDelegate(DeleteRowDelegate* delegate) { deleteDelegate_.set(delegate); }
  InterTableKeyboardNavigationDelegate* keyboardDelegate() const { return keyboardDelegate_.get(); }
  void setKeyboardDelegate(InterTableKeyboardNavigationDelegate* delegate) { keyboardDelegate_.set(delegate); }

  // The data source: the number of rows, read at each reload, and the text that type-select
  // matches for a row (none: type-select finds nothing).
  void setNumberOfRows(std::function<int()> count);
  void setTypeSelectText(std::function<QString(int row)> text);
  void setColumnCount(int columns);
  // What item a row shows, for keeping the selection across reloads (read before and after one).
  void setRowIdentity(std::function<QString(int row)> identity) { identity_ = std::move(identity); }
  void setCellFactory(CellFactory factory) { cellFactory_ = std::move(factory); }
  void setRowViewFactory(RowViewFactory factory) { rowViewFactory_ = std::move(factory); }
  void setRowHeight(int height);

  // Reads the number of rows again and makes the cells of the rows on screen anew.
  void reloadData();
  int numberOfRows() const;

  // The cell of (row, column) if it exists now; never makes one.
  QWidget* viewAt(int row, int column = 0) const;
  // The rows that have cells now, in the table's order.
  std::vector<int> availableRows() const;
  // The row a cell widget (or a widget inside one) belongs to, or -1.
  int rowForView(const QWidget* view) const;

  // -1 without a selection.
  int selectedRow() const;
  // A selected row exists.
  bool hasSelection() const;
  // Selects `row` alone (none for -1) and scrolls it into view.
  void selectRowAlone(int row);

  // What a double click on a row (or a cell's text that asks for it) runs; none by default.
  void setDoubleAction(std::function<void(DeletableTableView*)> action) { doubleAction_ = std::move(action); }
  bool hasDoubleAction() const { return bool(doubleAction_); }
  void performDoubleAction();

  // Handles a mouse event that a cell received as if it had reached the row beside the cell's
  // controls: it selects the row, and a press gives the table the keyboard.
  void mouseEventOnRow(QMouseEvent* event);

  // Makes the cells of the rows now on screen and drops the others.
  void updateCellViews();

 signals:
  // The selected row changed (by the user, a reload or the code).
  void selectionDidChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  // A click on a cell beside its controls is a click on the row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class RowsModel;
  // A delegate that is not owned; one that is a QObject reads as none once destroyed.
  template <class Delegate>
  class Unowned {
   public:
    Delegate* get() const { return isObject_ && !object_ ? nullptr : delegate_; }
    void set(Delegate* delegate) {
      delegate_ = delegate;
      object_ = dynamic_cast<QObject*>(delegate);
      isObject_ = object_ != nullptr;
    }

   private:
    Delegate* delegate_ = nullptr;
    QPointer<QObject> object_;
    bool isObject_ = false;
  };
  void clickTaskCellButtons();

  RowsModel* model_;
  Unowned<DeleteRowDelegate> deleteDelegate_;
  Unowned<InterTableKeyboardNavigationDelegate> keyboardDelegate_;
  CellFactory cellFactory_;
  RowViewFactory rowViewFactory_;
  std::function<void(DeletableTableView*)> doubleAction_;
  std::function<QString(int)> identity_;
  std::set<int> cellRows_;
  bool updatingCells_ = false;
};

}  // namespace quillet
