#include "notewindow/RoundButton.h"

#include <QPainter>

namespace quillet {
namespace {

constexpr qreal kCornerRadius = 14.0;

}  // namespace

RoundButton::RoundButton(QWidget* parent)
    : QWidget(parent),
      bgColor_(QColor::fromRgbF(0.256f, 0.298f, 0.411f, 1.0f)),
      shadowColor_(QColor::fromRgbF(0.493f, 0.551f, 0.656f, 1.0f)),
      gradientColor_(QColor::fromRgbF(0.348f, 0.402f, 0.513f, 1.0f)) {}

QPainterPath RoundButton::facePath(const QSizeF& size) {
  // Half a pixel in from every side, so that the antialiased outline is crisp.
  const QRectF face(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  QPainterPath path;
  path.addRoundedRect(face, kCornerRadius, kCornerRadius);
  return path;
}

QLinearGradient RoundButton::faceGradient(const QRectF& face) const {
  // The gradient starts with the lighter colour: at the bottom when up, at the top when pushed.
  QLinearGradient gradient = isPushed_ ? QLinearGradient(face.topLeft(), face.bottomLeft())
                                       : QLinearGradient(face.bottomLeft(), face.topLeft());
  gradient.setColorAt(0.0, gradientColor_);
  gradient.setColorAt(1.0, bgColor_);
  return gradient;
}

void RoundButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = facePath(size());
  painter.fillPath(path, faceGradient(path.boundingRect()));
}

}  // namespace quillet
