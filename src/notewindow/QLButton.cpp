#include "notewindow/QLButton.h"

#include <QPainter>

namespace quillet {

QLButton::QLButton(QWidget* parent) : QAbstractButton(parent) {
  // Image only: no title, no frame, no focus ring; a click never takes the caret out of the note.
  setText(QString());
  setFocusPolicy(Qt::NoFocus);
  setCheckable(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

void QLButton::setIsActivated(bool activated) {
  isActivated_ = activated;
  update();
}

void QLButton::setImage(const QImage& image) {
  image_ = image;
  update();
}

void QLButton::paintEvent(QPaintEvent*) {
  alphaValue_ = isActivated_ ? 0.5 : 1.0;
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(isEnabled() ? alphaValue_ : alphaValue_ * 0.4);
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.drawImage(target, image_);
}

}  // namespace quillet
