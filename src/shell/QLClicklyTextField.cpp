#include "shell/QLClicklyTextField.h"

#include <QFontMetrics>
#include <QMouseEvent>

namespace quillet {

QLClicklyTextField::QLClicklyTextField(QWidget* parent) : TextField(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { textDidChange(); });
}

void QLClicklyTextField::setWraps(bool wraps) {
  wraps_ = wraps;
  updateGeometry();
}

QSize QLClicklyTextField::textSize() const { return QFontMetrics(font()).size(0, text()); }

QSize QLClicklyTextField::sizeHint() const {
  if (!wraps_) return TextField::sizeHint();
  return textSize() + QSize(kWrappingPadding, kWrappingPadding);
}

void QLClicklyTextField::textDidChange() { updateGeometry(); }

void QLClicklyTextField::mousePressEvent(QMouseEvent* event) {
  // The line edit's own handling would take the focus and place the caret.
  event->accept();
  if (qlDelegate_) qlDelegate_->clicked(*this);
}

void QLClicklyTextField::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is a second click, not a word selection.
  mousePressEvent(event);
}

}  // namespace quillet
