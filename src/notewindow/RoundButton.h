#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QWidget>

namespace quillet {

// A button face: a slate-blue rounded rectangle, lighter at the bottom when up and lighter at the
// top when pushed. It takes no clicks of its own: its owner sets isPushed and asks for a redraw.
class RoundButton : public QWidget {
  Q_OBJECT

 public:
  explicit RoundButton(QWidget* parent = nullptr);

  const QColor& bgColor() const { return bgColor_; }
  // Kept for a shadow; the face does not draw one.
  const QColor& shadowColor() const { return shadowColor_; }
  const QColor& gradientColor() const { return gradientColor_; }

  bool isPushed() const { return isPushed_; }
  // Does not redraw by itself.
  void setIsPushed(bool pushed) { isPushed_ = pushed; }

  // The face's outline in a widget of `size`: its edges on pixel centres, corner radius 14.
  static QPainterPath facePath(const QSizeF& size);
  // From the lighter colour at the bottom (up) or at the top (pushed) to the darker one.
  QLinearGradient faceGradient(const QRectF& face) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor bgColor_;
  QColor shadowColor_;
  QColor gradientColor_;
  bool isPushed_ = false;
};

}  // namespace quillet
