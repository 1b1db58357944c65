/*
 * Checks the outline and the colours of a button without showing it on screen. The outline is
 * tested as a path asked about chosen points, the colours by rendering the widget into an image
 * and reading single pixels. Both tests rely on the same size, and the coordinates in them hold
 * for that size only.
 */
#include "notewindow/RoundButton.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace quillet {
namespace {

constexpr QSize kSize(100, 30);

// The image starts transparent and the render flags leave out the window background, so a pixel
// the button does not paint keeps alpha 0. The corner checks depend on this.
QImage paintedFace(bool pushed) {
  RoundButton button;
  button.resize(kSize);
  button.setIsPushed(pushed);
  QImage image(kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Within two steps of 255 in every channel: what the gradient gives half a pixel from its end.
bool near(QColor a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// A point at `radius` from the top-left corner's centre, half-way round the corner.
QPointF onTheCorner(qreal radius) {
  // The outline starts half a pixel in, and the corner's centre lies one radius of 14 further, at
  // 14.5.
  const qreal centre = 0.5 + 14.0;
  return {centre - radius / std::sqrt(2.0), centre - radius / std::sqrt(2.0)};
}

TEST(RoundButton, TheFaceIsARoundedRectangleOnPixelCentresWithCornerRadiusFourteen) {
  const QPainterPath path = RoundButton::facePath(kSize);
  EXPECT_EQ(path.boundingRect(), QRectF(QPointF(0.5, 0.5), QPointF(99.5, 29.5)));
  EXPECT_TRUE(path.contains(QPointF(50, 15)));
  EXPECT_TRUE(path.contains(QPointF(0.6, 15))) << "the straight left side reaches the middle";
  EXPECT_FALSE(path.contains(QPointF(0.4, 15)));
  EXPECT_TRUE(path.contains(onTheCorner(13.8)));
  EXPECT_FALSE(path.contains(onTheCorner(14.2)));
  EXPECT_FALSE(path.contains(QPointF(2, 2)));
  EXPECT_FALSE(path.contains(QPointF(98, 28)));
}

TEST(RoundButton, PushingSwapsWhichEndIsLighter) {
  RoundButton colours;
  const struct {
    bool pushed;
    QColor top, bottom;
  } rows[] = {
      {false, colours.bgColor(), colours.gradientColor()},
      {true, colours.gradientColor(), colours.bgColor()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pushed ? "pushed" : "up");
    const QImage image = paintedFace(row.pushed);
    // Rows 1 and 28 are the outermost ones wholly inside the outline; rows 0 and 29 are only half
    // covered.
    const QColor top = image.pixelColor(50, 1);
    const QColor bottom = image.pixelColor(50, 28);
    EXPECT_TRUE(near(top, row.top)) << top.name().toStdString();
    EXPECT_TRUE(near(bottom, row.bottom)) << bottom.name().toStdString();
    EXPECT_EQ(row.pushed, top.lightness() > bottom.lightness());
    EXPECT_EQ(image.pixelColor(50, 15).alpha(), 255);
    // Outside the rounded corners nothing is drawn.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 29), QPoint(99, 29), QPoint(2, 2)})
      EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
  }
  // If both colours were equally light, the rows above could not tell pushed from up.
  EXPECT_GT(colours.gradientColor().lightness(), colours.bgColor().lightness());
}

}  // namespace
}  // namespace quillet
