/*
 * Checks the popover arrow's shadow twice: as the value shadowFor returns, and as pixels grabbed
 * from the arrow strip of an attached note window. The drawing test replaces the compositing
 * probe, so its result does not depend on the desktop it runs on.
 */
#include "notewindow/PopoverArrowView.h"

#include "notewindow/NoteWindowFixture.h"
#include "notewindow/QLTheme.h"

namespace quillet {
namespace {

TEST(PopoverArrowView, TheArrowCastsItsShadowOnlyWhereACompositingManagerRuns) {
  const auto shadow = PopoverArrowView::shadowFor(true);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(*shadow, (PopoverArrowView::Shadow{QPointF(0, 0), 25.0, Qt::black}));
  EXPECT_FALSE(PopoverArrowView::shadowFor(false));
}

class PopoverArrowViewTest : public test::NoteWindowFixture {
 protected:
  // The attached window's arrow strip as drawn, with or without a compositing manager.
  QImage stripDrawn(bool compositing) {
    PopoverArrowView* arrow = content().popOverArrowView();
    arrow->setCompositingProbe([compositing] { return compositing; });
    // Converting to a format with an alpha channel matters because the tests tell triangle, shadow
    // and bare background apart by alpha.
    return arrow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_F(PopoverArrowViewTest, TheShadowIsDrawnAroundTheTriangleOnlyWithACompositingManager) {
  window->setAttached(true);
  window->show();
  ASSERT_TRUE(content().popOverArrowView()->drawsTriangle());
  const QColor fill = h.themes.currentTheme().gradientStartColor;
  // The samples are placed around x = 125: (111, 8) and (139, 8) flank the base and (119, 1) sits
  // beside the tip. They have to lie outside the triangle but within the blur, so a change to the
  // arrow's size or position means moving them.
  const struct {
    const char* where;
    QPoint at;
  } beside[] = {{"left of the base", {125 - 14, 8}}, {"right of the base", {125 + 14, 8}},
                {"beside the tip", {125 - 6, 1}}};

  const QImage with = stripDrawn(true);
  EXPECT_EQ(with.pixelColor(125, 8).rgb(), fill.rgb()) << "the triangle lies on its shadow";
  for (const auto& point : beside) {
    const QColor pixel = with.pixelColor(point.at);
    EXPECT_GT(pixel.alpha(), 0) << point.where;
    EXPECT_LT(pixel.alpha(), 128) << point.where << ": soft, not a second triangle";
    EXPECT_EQ(pixel.red() + pixel.green() + pixel.blue(), 0) << point.where << ": black";
  }
  EXPECT_EQ(with.pixelColor(0, 0).alpha(), 0) << "far from the triangle";

  const QImage without = stripDrawn(false);
  EXPECT_EQ(without.pixelColor(125, 8).rgb(), fill.rgb());
  for (const auto& point : beside) EXPECT_EQ(without.pixelColor(point.at).alpha(), 0) << point.where;
}

}  // namespace
}  // namespace quillet
