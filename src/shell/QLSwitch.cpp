#include "shell/QLSwitch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/appkit/Color.h"

namespace quillet {

QLSwitch::QLSwitch(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(QRect(frame.topLeft(), kSize));
  setFixedSize(kSize);
}

void QLSwitch::setOn(bool on) {
  on_ = on;
  knobFrame_ = on ? kOnKnobFrame : kOffKnobFrame;
  update();
}

QRect QLSwitch::letteringFrame() const {
  // The lettering is 9 points lower than the switch and sits on the knob's lower edge.
  const int height = kSize.height() - 9;
  return QRect(knobFrame_.left() - 24, knobFrame_.bottom() + 1 - height, kSize.width() + 20, height);
}

void QLSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(alphaValue_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Color::withValue(kTrackColor));
  painter.drawRoundedRect(QRectF(rect()), 12, 12);
  const QColor knob = Color::withValue(kKnobColor);
  painter.setBrush(knob);
  painter.drawRoundedRect(QRectF(knobFrame_), 8, 8);
  QFont font = this->font();
  font.setPointSizeF(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(knob);
  painter.drawText(letteringFrame(), Qt::AlignLeft | Qt::AlignTop, QLatin1String(kLettering));
}

void QLSwitch::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // A disabled widget gets no clicks; the check keeps the rule where the switch is.
  if (!isEnabled()) return;
  setOn(!on_);
  emit activated();
}

void QLSwitch::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    alphaValue_ = isEnabled() ? 1.0 : 0.5;
    update();
  }
}

}  // namespace quillet
