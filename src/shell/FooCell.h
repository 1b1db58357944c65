#pragma once

#include <QString>
#include <QWidget>

namespace quillet {

// A text cell that draws its text halfway down its height, whatever the height.
class FooCell : public QWidget {
 public:
  // The text keeps this far from the left and right edges.
  static constexpr int kHorizontalInset = 2;

  explicit FooCell(QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);

  // The text's rectangle: the bounds less the side insets, moved down so that text of the
  // cell's height is centred; its height stays the bounds'.
  QRectF titleRectForBounds(const QRectF& bounds) const;
  static QRectF centredTitleRect(const QRectF& baseTitleRect, const QRectF& bounds, qreal textHeight);
  // How high the text measures in the cell's font.
  qreal textHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawInteriorWithFrame(const QRectF& cellFrame);

  QString text_;
};

}  // namespace quillet
