/*
 * Draws one disc in its colour and hands a mouse press to the delegate, passing itself as the
 * argument so that one delegate can serve several swatches.
 */
#include "shell/QLRoundColorSwatchView.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillet {

QLRoundColorSwatchView::QLRoundColorSwatchView(const QRect& frame, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color) {
  setGeometry(frame);
}

void QLRoundColorSwatchView::setColor(const QColor& color) {
  color_ = color;
  update();
}

// For a 22 by 22 swatch this gives a disc 16 across, starting at (3, 3).
QRectF QLRoundColorSwatchView::discRect() const {
  return QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
}

void QLRoundColorSwatchView::paintEvent(QPaintEvent*) {
  // A swatch without a colour (a palette shorter than the switch) stays empty.
  if (!color_.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color_);
  painter.drawEllipse(discRect());
}

void QLRoundColorSwatchView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (delegate_) delegate_->clicked(*this);
}

}  // namespace quillet
