#include "platform/appkit/TextField.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quillet {

QSize TextField::intrinsicContentSize(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance(text) + kWidthAddition, metrics.height());
}

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

QSize TextField::sizeHint() const {
  const QSize text = intrinsicContentSize(font(), this->text());
  const QMargins margins = textMargins() + contentsMargins();
  const QSize inner = text + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  if (!hasFrame()) return inner;
  // A framed field keeps its text clear of the border: the line edit's own inner margins (1 above
  // and below, 2 at the sides) and whatever the style draws around them.
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner + QSize(4, 2), this);
  return framed.expandedTo(inner);
}

void TextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

}  // namespace quillet
