#include "widgets/CellTextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "widgets/DeletableTableView.h"

namespace quillet {

CellTextField::CellTextField(QWidget* parent) : TextField(parent) {
  setReadOnly(true);
  setFrame(false);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::NoContextMenu);
  // The row's drawing shows through: the field is text on the row, not a box.
  setAttribute(Qt::WA_TranslucentBackground);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, Qt::black);
  setPalette(palette);
}

DeletableTableView* CellTextField::tableView() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* table = qobject_cast<DeletableTableView*>(w)) return table;
  return nullptr;
}

void CellTextField::enterEditing() {
  editing_ = true;
  textBeforeEditing_ = text();
  setReadOnly(false);
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);
  selectAll();
}

void CellTextField::endEditing(bool keepFocusOnRefusal, bool cancelled) {
  if (!editing_ || ending_) return;
  if (!cancelled && shouldEnd_ && !shouldEnd_(text())) {
    if (keepFocusOnRefusal) setFocus(Qt::OtherFocusReason);
    return;
  }
  ending_ = true;
  const bool hadFocus = hasFocus();
  editing_ = false;
  setReadOnly(true);
  deselect();
  setFocusPolicy(Qt::NoFocus);
  // The keys belong to the table again once the name is in.
  if (hadFocus)
    if (DeletableTableView* table = tableView()) table->setFocus(Qt::OtherFocusReason);
  ending_ = false;
  if (!cancelled && didEnd_) didEnd_(this);
}

void CellTextField::forwardToTable(QMouseEvent* event) {
  if (DeletableTableView* table = tableView()) table->mouseEventOnRow(event);
}

void CellTextField::mousePressEvent(QMouseEvent* event) {
  if (editing_) {
    QLineEdit::mousePressEvent(event);
    return;
  }
  // Counted here: the window system does not always follow the second press with a double click.
  clicks_ = counter_.press(qint64(event->timestamp()), event->globalPosition().toPoint(), int(event->button()));
  if (clicks_ == 1) {
    if (tableView()) {
      forwardToTable(event);
      return;
    }
    QLineEdit::mousePressEvent(event);
  } else if (clicks_ == 2) {
    doubleClicked();
  }
  // A third click and later ones do nothing.
}

void CellTextField::mouseReleaseEvent(QMouseEvent* event) {
  if (editing_ || !tableView()) {
    QLineEdit::mouseReleaseEvent(event);
    return;
  }
  forwardToTable(event);
}

void CellTextField::mouseMoveEvent(QMouseEvent* event) {
  // A label's text is not selected by dragging over it.
  if (editing_) QLineEdit::mouseMoveEvent(event);
}

void CellTextField::mouseDoubleClickEvent(QMouseEvent* event) {
  if (editing_) {
    QLineEdit::mouseDoubleClickEvent(event);
    return;
  }
  // Its press was counted already, unless the double click came in place of the second press.
  if (clicks_ >= 2) return;
  clicks_ = counter_.press(qint64(event->timestamp()), event->globalPosition().toPoint(), int(event->button()));
  clicks_ = std::max(clicks_, 2);
  doubleClicked();
}

void CellTextField::doubleClicked() {
  switch (doubleClick_) {
    case DoubleClick::EnterEditing:
      enterEditing();
      break;
    case DoubleClick::DoubleAction:
      if (DeletableTableView* table = tableView()) table->performDoubleAction();
      break;
    case DoubleClick::Nothing:
      break;
  }
}

void CellTextField::keyPressEvent(QKeyEvent* event) {
  if (editing_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    endEditing(true);
    return;
  }
  if (editing_ && event->key() == Qt::Key_Escape) {
    setText(textBeforeEditing_);
    endEditing(true, true);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CellTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup (a menu, the completer) takes the focus only for a moment.
  if (event->reason() == Qt::PopupFocusReason) return;
  endEditing(false);
}

void CellTextField::setFontFlag(const std::function<void(QFont&)>& change) {
  QFont f = font();
  change(f);
  setFont(f);
  updateGeometry();
}

void CellTextField::applyBold() {
  setFontFlag([](QFont& f) { f.setBold(true); });
}
void CellTextField::removeBold() {
  setFontFlag([](QFont& f) { f.setBold(false); });
}
void CellTextField::applyStrikethrough() {
  setFontFlag([](QFont& f) { f.setStrikeOut(true); });
}
void CellTextField::removeStrikethrough() {
  setFontFlag([](QFont& f) { f.setStrikeOut(false); });
}

}  // namespace quillet
