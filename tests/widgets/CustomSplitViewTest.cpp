/*
 * Checks the least divider position, which is a fifth of the window's frame width or 100 outside a
 * window, and that a reported drag leaves the first pane no narrower than that, give or take the
 * handle.
 */
#include "widgets/CustomSplitView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(CustomSplitViewTest, DividersKeepAFifthOfTheWindowsWidthFromTheEdge) {
  CustomSplitView outside;
  EXPECT_EQ(outside.minPossiblePositionOfDividerAtIndex(0), 100) << "in no window";

  QWidget window;
  window.setGeometry(0, 0, 1000, 400);
  auto* split = new CustomSplitView(&window);
  split->setGeometry(0, 0, 1000, 400);
  split->addWidget(new QWidget);
  split->addWidget(new QWidget);
  split->addWidget(new QWidget);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The frame may be wider than the 1000 pixels set for the contents, so 200 is only a lower
  // bound.
  const double least = 0.2 * window.frameGeometry().width();
  // Three panes have no divider 7, so the limit must not depend on the index.
  for (int divider : {0, 1, 7}) EXPECT_EQ(split->minPossiblePositionOfDividerAtIndex(divider), least) << divider;
  EXPECT_GE(least, 200);

  split->setSizes({400, 300, 300});
  emit split->splitterMoved(50, 1);  // as a drag of the first divider to 50 reports it
  EXPECT_GE(split->sizes().value(0), int(least) - split->handleWidth());

  const QColor colour = CustomSplitView::dividerColor();
  EXPECT_EQ(colour.rgb(), QColor(Qt::lightGray).rgb());
  EXPECT_NEAR(colour.alphaF(), 0.5, 0.01);
}

}  // namespace
}  // namespace quillet
