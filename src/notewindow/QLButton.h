#pragma once

#include <QAbstractButton>
#include <QImage>

namespace quillet {

// The borderless image button of the formatting bar. An activated button (bold while the caret is
// in bold text, for instance) is drawn at half opacity.
class QLButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit QLButton(QWidget* parent = nullptr);

  bool isActivated() const { return isActivated_; }
  // Asks for a redraw; the new opacity shows then.
  void setIsActivated(bool activated);

  const QImage& image() const { return image_; }
  void setImage(const QImage& image);

  // The opacity the last drawing used.
  double alphaValue() const { return alphaValue_; }

  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isActivated_ = false;
  double alphaValue_ = 1.0;
  QImage image_;
};

}  // namespace quillet
