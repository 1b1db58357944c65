/*
 * Checks where a cell puts its title: centred vertically by the height of the text, with the sides
 * left as they were. The static calculation is tried on fixed numbers, then a real cell on the
 * text it measures itself.
 */
#include "shell/FooCell.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FooCellTest, TheTextIsCentredVerticallyAndKeepsItsSides) {
  const struct {
    QRectF bounds;
    qreal textHeight;
    qreal top;
  } rows[] = {
      {QRectF(0, 0, 100, 30), 14, 8},
      {QRectF(10, 20, 100, 30), 14, 28},
      {QRectF(0, 0, 100, 10), 14, -2},  // text taller than the cell reaches past both edges
  };
  for (const auto& row : rows) {
    // Narrower than the bounds, so the checks tell which rectangle gives the sides. The top comes
    // from the bounds: 20 + (30 - 14) / 2 = 28 in the second row.
    const QRectF base = row.bounds.adjusted(2, 0, -2, 0);
    const QRectF title = FooCell::centredTitleRect(base, row.bounds, row.textHeight);
    EXPECT_EQ(title.top(), row.top);
    EXPECT_EQ(title.left(), base.left());
    EXPECT_EQ(title.width(), base.width());
    EXPECT_EQ(title.height(), base.height());
  }
}

TEST(FooCellTest, TheCellMeasuresItsOwnText) {
  FooCell cell;
  cell.setText(QStringLiteral("Label"));
  const QRectF bounds(0, 0, 120, 40);
  const QRectF title = cell.titleRectForBounds(bounds);
  EXPECT_DOUBLE_EQ(title.top(), (40 - cell.textHeight()) / 2);
  EXPECT_EQ(title.left(), 2);
  // 120 less 2 on each side.
  EXPECT_EQ(title.width(), 116);
}

}  // namespace
}  // namespace quillet
