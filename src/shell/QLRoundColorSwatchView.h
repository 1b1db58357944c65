#pragma once

#include <QColor>
#include <QWidget>

namespace quillet {

class QLRoundColorSwatchView;

class QLRoundColorSwatchViewDelegate {
 public:
  virtual ~QLRoundColorSwatchViewDelegate() = default;
  virtual void clicked(QLRoundColorSwatchView& swatch) = 0;
};

// One round colour of a colour switch: a disc 3 points inside its bounds; a click goes to the
// delegate only.
class QLRoundColorSwatchView : public QWidget {
 public:
  static constexpr int kInset = 3;

  QLRoundColorSwatchView(const QRect& frame, const QColor& color, QWidget* parent = nullptr);

  QLRoundColorSwatchViewDelegate* delegate() const { return delegate_; }
  void setDelegate(QLRoundColorSwatchViewDelegate* delegate) { delegate_ = delegate; }
  const QColor& color() const { return color_; }
  void setColor(const QColor& color);

  // Where the disc is drawn, in the swatch's own coordinates.
  QRectF discRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLRoundColorSwatchViewDelegate* delegate_ = nullptr;
  QColor color_;
};

}  // namespace quillet
