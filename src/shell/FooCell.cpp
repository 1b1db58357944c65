/*
 * Draws one string left-aligned and vertically centred, measuring it afresh at each paint.
 */
#include "shell/FooCell.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quillet {

FooCell::FooCell(QWidget* parent) : QWidget(parent) {}

void FooCell::setText(const QString& text) {
  text_ = text;
  update();
}

qreal FooCell::textHeight() const { return QFontMetricsF(font()).size(0, text_).height(); }

QRectF FooCell::centredTitleRect(const QRectF& baseTitleRect, const QRectF& bounds, qreal textHeight) {
  QRectF title = baseTitleRect;
  // Half the spare height goes above the text: bounds from 0 to 30 and a text height of 14 give a
  // top of 8. Taller text starts above the bounds.
  title.moveTop(bounds.top() + (bounds.height() - textHeight) / 2);
  return title;
}

QRectF FooCell::titleRectForBounds(const QRectF& bounds) const {
  const QRectF base = bounds.adjusted(kHorizontalInset, 0, -kHorizontalInset, 0);
  return centredTitleRect(base, bounds, textHeight());
}

void FooCell::drawInteriorWithFrame(const QRectF& cellFrame) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // Aligned to the top because the rectangle is already moved down; centring here would shift the
  // text twice.
  painter.drawText(titleRectForBounds(cellFrame), Qt::AlignLeft | Qt::AlignTop, text_);
}

void FooCell::paintEvent(QPaintEvent*) { drawInteriorWithFrame(QRectF(rect())); }

}  // namespace quillet
