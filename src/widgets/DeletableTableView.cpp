/*
 * Shows a table whose model knows little more than its row and column counts, while the visible
 * cells are widgets from a factory. A reload, scroll, resize or show ends in updateCellViews(),
 * which drops the cells of rows that left the screen and makes those that are missing. cellRows_
 * records the rows already served and has to agree with the index widgets set on the view. Mouse
 * events on a cell are replayed on the viewport, so QTableView does the selecting, and
 * paintEvent() draws whole rows itself beneath the cells.
 */
#include "widgets/DeletableTableView.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

namespace quillet {

// Rows without data of their own: the cells are widgets. Only type-select reads a text.
class DeletableTableView::RowsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The table is flat: a valid parent is a cell, and cells have no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !typeSelect_ || index.column() != 0) return {};
    return typeSelect_(index.row());
  }

  // The count is stored, not asked for on demand, so the view sees a steady number between resets
  // even while the controller's data changes. A negative count is taken as an empty table.
  void reload() {
    beginResetModel();
    rows_ = count_ ? std::max(0, count_()) : 0;
    endResetModel();
  }
  void setColumns(int columns) {
    beginResetModel();
    // At least one column stays, since selecting a row and reading its type-select text both go
    // through column 0.
    columns_ = std::max(1, columns);
    endResetModel();
  }

  std::function<int()> count_;
  std::function<QString(int)> typeSelect_;

 private:
  int rows_ = 0;
  int columns_ = 1;
};

namespace {

// Cells are widgets and rows are drawn by their row views: nothing of Qt's item drawing
// (selection background, focus frame, text) may show.
class NoItemDrawing : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

// Known by its class name, so that the table needs nothing of the tasks pane.
bool isTaskCell(const QWidget* cell) {
  // Walking up the superclasses lets a class derived from TaskCell count too. The name matches
  // alone or after a namespace: "quillet::TaskCell" does, "MyTaskCell" does not. className() names
  // the nearest class that has Q_OBJECT.
  for (const QMetaObject* meta = cell->metaObject(); meta; meta = meta->superClass()) {
    const QLatin1String name(meta->className());
    if (name == QLatin1String("TaskCell") || name.endsWith(QLatin1String("::TaskCell"))) return true;
  }
  return false;
}

}  // namespace

DeletableTableView::DeletableTableView(QWidget* parent) : QTableView(parent), model_(new RowsModel(this)) {
  setModel(model_);
  setItemDelegate(new NoItemDrawing(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setFrameShape(QFrame::NoFrame);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // paintEvent() fills no background, so this white is what shows below the last row and behind an
  // unselected row without a row view.
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(palette);
  // A reset deletes the cells of the old rows; the rows on screen get new ones.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // setModel() above connected the view's own reset first, so Qt has already let go of the old
    // index widgets here. Connected the other way round, that reset would throw away the cells
    // just made. Without the clear, updateCellViews() would take the old rows as served and leave
    // them empty.
    cellRows_.clear();
    updateCellViews();
  });
}

DeletableTableView::~DeletableTableView() = default;

void DeletableTableView::setNumberOfRows(std::function<int()> count) { model_->count_ = std::move(count); }
void DeletableTableView::setTypeSelectText(std::function<QString(int)> text) { model_->typeSelect_ = std::move(text); }
void DeletableTableView::setColumnCount(int columns) { model_->setColumns(columns); }

void DeletableTableView::setRowHeight(int height) {
  // The minimum is only ever lowered: with a minimum of 24, a height of 17 brings it to 17, while
  // a height of 40 leaves it at 24.
  verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
  verticalHeader()->setDefaultSectionSize(height);
}

void DeletableTableView::reloadData() {
  const int selected = selectedRow();
  // This row number belongs to the old count, so identity_ can be asked about a row beyond the end
  // of the new data. An empty name means that the selection is not restored.
  const QString item = selected >= 0 && identity_ ? identity_(selected) : QString();
  bool kept = false;
  {
    // The reset's own deselection is announced once, below, if the item did not stay selected.
    const QSignalBlocker quiet(this);
    model_->reload();
    if (!item.isEmpty()) {
      // The first row with the same name wins if several share it. An item that moved from row 4
      // to row 1 is selected at row 1 without a signal, although selectedRow() now answers
      // differently.
      for (int row = 0, count = model_->rowCount(); row < count && !kept; ++row) {
        if (identity_(row) != item) continue;
        selectionModel()->setCurrentIndex(model_->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        kept = true;
      }
    }
  }
  if (selected >= 0 && !kept) emit selectionDidChange();
  viewport()->update();
}

int DeletableTableView::numberOfRows() const { return model_->rowCount(); }

QWidget* DeletableTableView::viewAt(int row, int column) const {
  if (row < 0 || row >= model_->rowCount() || column < 0 || column >= model_->columnCount()) return nullptr;
  return indexWidget(model_->index(row, column));
}

std::vector<int> DeletableTableView::availableRows() const { return {cellRows_.begin(), cellRows_.end()}; }

int DeletableTableView::rowForView(const QWidget* view) const {
  // Climbs to the ancestor that is a direct child of the viewport, as index widgets are, and looks
  // for it among the cells. A button inside a cell thus yields its cell's row.
  for (const QWidget* w = view; w && w != this; w = w->parentWidget()) {
    if (w->parentWidget() != viewport()) continue;
    for (int row : cellRows_)
      for (int column = 0; column < model_->columnCount(); ++column)
        if (viewAt(row, column) == w) return row;
  }
  return -1;
}

int DeletableTableView::selectedRow() const {
  if (!selectionModel()) return -1;
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

bool DeletableTableView::hasSelection() const { return selectedRow() >= 0; }

void DeletableTableView::selectRowAlone(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row, 0);
  // Scrolling comes before selecting so that a row brought into view has its cells, made through
  // scrollContentsBy(), by the time selectionDidChange() goes out.
  scrollTo(index);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DeletableTableView::performDoubleAction() {
  if (doubleAction_) doubleAction_(this);
}

void DeletableTableView::updateCellViews() {
  // Placing cells can lead back here through a scroll or resize; a nested call would work from a
  // cellRows_ that is not yet up to date.
  if (updatingCells_) return;
  updatingCells_ = true;
  const int count = model_->rowCount();
  std::set<int> wanted;
  if (count > 0 && cellFactory_) {
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0) first = 0;
    // No row at the bottom edge means the rows end above it. With rows 30 high in a viewport of
    // 100, rowAt(99) is row 3; with only two rows it is -1, and last becomes 1.
    if (last < 0) last = count - 1;
    for (int row = first; row <= last; ++row) wanted.insert(row);
  }
  for (int row : cellRows_) {
    if (wanted.count(row)) continue;
    // Setting no widget makes the view delete the old cell.
    for (int column = 0; column < model_->columnCount(); ++column) setIndexWidget(model_->index(row, column), nullptr);
  }
  for (int row : wanted) {
    // Rows that stay on screen keep their widgets, and with them any state such as a text being
    // edited.
    if (cellRows_.count(row)) continue;
    for (int column = 0; column < model_->columnCount(); ++column) {
      QWidget* cell = cellFactory_(row, column);
      // A row whose factory returned no widget still counts as served, so it is not asked again
      // until it leaves the screen or the model is reset.
      if (!cell) continue;
      cell->installEventFilter(this);
      // The view takes ownership and makes the cell a child of the viewport, which eventFilter()
      // and rowForView() rely on.
      setIndexWidget(model_->index(row, column), cell);
    }
  }
  cellRows_ = std::move(wanted);
  // New cells go to their rows now, not at the next layout: a click or a popover may need them.
  updateEditorGeometries();
  updatingCells_ = false;
}

void DeletableTableView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      if (hasSelection())
        if (DeleteRowDelegate* delegate = deleteDelegate()) delegate->deleteRow(selectedRow());
      return;
    case Qt::Key_Left:
      if (auto* delegate = keyboardDelegate()) delegate->leftArrow();
      return;
    case Qt::Key_Right:
      if (auto* delegate = keyboardDelegate()) delegate->rightArrow();
      return;
    case Qt::Key_Space:
      clickTaskCellButtons();
      return;
    default:
      QTableView::keyPressEvent(event);
  }
}

void DeletableTableView::clickTaskCellButtons() {
  const int row = selectedRow();
  if (row < 0) return;
  for (int column = 0; column < model_->columnCount(); ++column) {
    QWidget* cell = viewAt(row, column);
    if (!cell || !isTaskCell(cell)) continue;
    for (QAbstractButton* button : cell->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) button->click();
    // The first task cell ends the search; one in a later column would not be clicked.
    return;
  }
}

void DeletableTableView::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(viewport());
    const int count = model_->rowCount();
    int first = rowAt(event->rect().top());
    int last = rowAt(event->rect().bottom());
    // A top edge below the last row must draw nothing: with three rows, first becomes 3 and last
    // 2, so the loop does not run.
    if (first < 0) first = count;
    if (last < 0) last = count - 1;
    const int selected = selectedRow();
    for (int row = first; row <= last; ++row) {
      const QRect bounds(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
      std::optional<CustomRowView> rowView = rowViewFactory_ ? rowViewFactory_(row) : std::nullopt;
      if (rowView) {
        rowView->drawRect(&painter, bounds, row == selected, viewAt(row, 0));
      } else if (row == selected) {
        painter.fillRect(bounds, palette().highlight());
      }
    }
  }
  // Nothing of Qt's own cell drawing: its row panel would paint the platform's selection.
}

void DeletableTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // In the empty space below the rows the index is invalid, and a double click there runs nothing.
  if (indexAt(event->position().toPoint()).isValid()) performDoubleAction();
}

void DeletableTableView::scrollContentsBy(int dx, int dy) {
  // The base class goes first because it moves the header offset that rowAt() uses to find the
  // visible rows.
  QTableView::scrollContentsBy(dx, dy);
  updateCellViews();
}

void DeletableTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateCellViews();
}

void DeletableTableView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  updateCellViews();
}

void DeletableTableView::mouseEventOnRow(QMouseEvent* mouse) {
  // The position is mapped anew because the cell's is relative to itself: (5, 3) in a cell at (0,
  // 40) has to reach the viewport as (5, 43).
  QMouseEvent forwarded(mouse->type(), viewport()->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                        mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                        mouse->pointingDevice());
  QApplication::sendEvent(viewport(), &forwarded);
  if (mouse->type() == QEvent::MouseButtonPress) setFocus(Qt::MouseFocusReason);
}

bool DeletableTableView::eventFilter(QObject* watched, QEvent* event) {
  auto* cell = qobject_cast<QWidget*>(watched);
  if (!cell || cell->parentWidget() != viewport()) return QTableView::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      mouseEventOnRow(static_cast<QMouseEvent*>(event));
      // The cell itself never sees the event. Controls inside it are not filtered here and handle
      // their own clicks; what they ignore travels up to the cell and is caught then.
      return true;
    }
    default:
      return QTableView::eventFilter(watched, event);
  }
}

void DeletableTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  // Rows show their selection in their own drawing and in their cells' text colour.
  viewport()->update();
  // While reloadData() blocks this table's signals, this one goes nowhere, which keeps a restored
  // selection quiet.
  emit selectionDidChange();
}

}  // namespace quillet
