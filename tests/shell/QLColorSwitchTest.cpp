/*
 * Drives a QLColorSwitch from outside, through its factory, its delegate, mouse clicks on its
 * swatches and direct calls, and checks colours, geometry and who is told. The usual path is to
 * fill a RecordingDelegate with a palette and pass it to setDelegate, which makes the switch build
 * its swatches from that palette. The palette therefore has to be filled first. A click reports
 * through the activated signal and the delegate, while setting a colour from code reports to
 * neither.
 */
#include "shell/QLColorSwitch.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// Only red differs, so every colour is distinct: index 0 has red 0x10, index 5 has 0x60. Counts up
// to 15 stay within a colour channel; a sixteenth would need 0x100, which is no valid red.
QList<QColor> palette(int count) {
  QList<QColor> colors;
  for (int i = 0; i < count; ++i) colors << QColor::fromRgb(0x10 * (i + 1), 0x20, 0x30);
  return colors;
}

// Supplies a palette and records each report of a change, with the switch's colour at that moment.
struct RecordingDelegate : QLColorSwitchDelegate {
  QList<QColor> colors;
  QList<QColor> reported;
  QList<QColor> selectableColors() override { return colors; }
  // The colour is read during the call, so a report sent before the selection changed would record
  // the old colour and fail the pick test.
  void colorSwitchValueChanged(QLColorSwitch& colorSwitch) override { reported << colorSwitch.selectedColor(); }
};

// The point is in the swatch's own coordinates, the middle of its 22 by 22 square.
void click(QWidget* swatch) { QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(11, 11)); }

// Draws the switch, as showing it on screen would.
void paint(QLColorSwitch& colorSwitch) { colorSwitch.grab(); }

TEST(QLColorSwitchTest, MoreThanSixColoursAreRefusedSixOrFewerMakeAFixedSizeSwitch) {
  const struct {
    int colors;
    bool made;
  } rows[] = {{0, true}, {3, true}, {6, true}, {7, false}, {12, false}};
  // Six and seven are the two sides of the limit; zero shows that an empty palette is no error.
  for (const auto& row : rows) {
    test::LogCapture log;
    const auto made = QLColorSwitch::make(QPoint(5, 9), palette(row.colors));
    EXPECT_EQ(bool(made), row.made) << row.colors;
    EXPECT_EQ(log.contains("QLColorSwitch can only hold 6 colors!"), !row.made) << row.colors;
    // A refused switch leaves nothing to dereference, so the checks below are for made ones only.
    if (!made) continue;
    // The size asked for is not the switch's; and the palette given is not kept.
    EXPECT_EQ(made->geometry(), QRect(5, 9, 165, 30));
    EXPECT_TRUE(made->selectableColors().isEmpty());
  }
}

TEST(QLColorSwitchTest, SixSwatchesLieInARow22PointsWideWith4PointGapsFromTheLeftEdge) {
  RecordingDelegate delegate;
  delegate.colors = palette(6);
  QLColorSwitch colorSwitch;
  colorSwitch.setDelegate(&delegate);
  ASSERT_EQ(colorSwitch.selectableColors(), delegate.colors);
  for (int i = 0; i < 6; ++i) {
    const QLRoundColorSwatchView* swatch = colorSwitch.swatchViews()[std::size_t(i)];
    // The step is 22 + 4 = 26, so index 2 starts at 52 and index 5 at 130.
    EXPECT_EQ(swatch->geometry(), QRect(i * 26, 0, 22, 22)) << i;
    EXPECT_EQ(swatch->color(), delegate.colors[i]) << i;
    // A 16-point disc, 3 points in from every side.
    EXPECT_EQ(swatch->discRect(), QRectF(3, 3, 16, 16));
  }
  // QRect::right() is left + width - 1, here 151, hence the + 1 to get the true edge.
  EXPECT_EQ(colorSwitch.sixthSwatchView()->geometry().right() + 1, 152);
  EXPECT_EQ(colorSwitch.thirdSwatchView(), colorSwitch.swatchViews()[2]);
}

TEST(QLColorSwitchTest, APickSelectsTheColourMovesTheRingRunsTheActionThenTellsTheDelegateOnce) {
  RecordingDelegate delegate;
  delegate.colors = palette(6);
  QLColorSwitch colorSwitch;
  colorSwitch.setDelegate(&delegate);
  QStringList order;
  QObject::connect(&colorSwitch, &QLColorSwitch::activated, [&](QLColorSwitch* sender) {
    EXPECT_EQ(sender, &colorSwitch);
    order << "action";
    EXPECT_TRUE(delegate.reported.isEmpty()) << "the action runs before the delegate hears of it";
  });
  click(colorSwitch.thirdSwatchView());
  EXPECT_EQ(colorSwitch.selectedColor(), delegate.colors[2]);
  EXPECT_EQ(colorSwitch.ringFrame(), colorSwitch.thirdSwatchView()->geometry());
  EXPECT_EQ(order, QStringList{"action"});
  EXPECT_EQ(delegate.reported, QList<QColor>{delegate.colors[2]});
}

TEST(QLColorSwitchTest, TheSelectedColourMovesTheRingWhenDrawnAndTellsNobody) {
  RecordingDelegate delegate;
  delegate.colors = palette(6);
  QLColorSwitch colorSwitch;
  colorSwitch.setDelegate(&delegate);
  QSignalSpy actions(&colorSwitch, &QLColorSwitch::activated);
  // The switch is 30 high, so the ring's top is 30 - 22 - 1 = 7.
  EXPECT_EQ(colorSwitch.ringFrame(), QRect(1, 7, 22, 22)) << "one point in from the lower left corner";

  colorSwitch.setSelectedColor(delegate.colors[4]);
  // The setter alone is not relied on to move the ring; drawing brings it to the fifth swatch.
  paint(colorSwitch);
  EXPECT_EQ(colorSwitch.ringFrame(), colorSwitch.fifthSwatchView()->geometry());

  // A colour of no swatch, and no colour: the ring goes, the colour stays as it was.
  for (const QColor& other : {QColor(Qt::magenta), QColor()}) {
    // Puts the ring back on a swatch each round. Without it the second round would start with the
    // ring already gone and prove nothing.
    colorSwitch.selectColor(delegate.colors[4]);
    colorSwitch.selectColor(other);
    EXPECT_TRUE(colorSwitch.ringFrame().isEmpty());
    EXPECT_EQ(colorSwitch.ringFrame().topLeft(), QPoint(0, 0));
    EXPECT_EQ(colorSwitch.selectedColor(), delegate.colors[4]);
  }
  // The same unknown colour again, this time through the setter and a drawing instead of
  // selectColor.
  colorSwitch.setSelectedColor(QColor(Qt::magenta));
  paint(colorSwitch);
  EXPECT_TRUE(colorSwitch.ringFrame().isEmpty());
  EXPECT_EQ(actions.count(), 0);
  EXPECT_TRUE(delegate.reported.isEmpty());
}

TEST(QLColorSwitchTest, DrawingDoesNotAskToBeDrawnAgain) {
  RecordingDelegate delegate;
  delegate.colors = palette(6);
  QLColorSwitch colorSwitch;
  colorSwitch.setDelegate(&delegate);
  colorSwitch.setSelectedColor(delegate.colors[1]);
  colorSwitch.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&colorSwitch));
  // Handles what showing the window left in the queue, so that it is not counted later.
  QCoreApplication::processEvents();
  // Counts the paint requests that reach the switch from now on.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) ++paints;
      // Returning false lets each event go on to the switch; the filter only counts.
      return false;
    }
  } counter;
  // This paints at once, before the filter is installed, so its own paint is not counted. Whatever
  // the filter then sees during the wait was asked for by the drawing itself.
  colorSwitch.repaint();
  colorSwitch.installEventFilter(&counter);
  QTest::qWait(50);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_EQ(colorSwitch.ringFrame(), colorSwitch.secondSwatchView()->geometry());
}

TEST(QLColorSwitchTest, AShortPaletteLeavesTheLastSwatchesEmptyAndUnchoosable) {
  const struct {
    int colors;
  } rows[] = {{0}, {4}};
  for (const auto& row : rows) {
    RecordingDelegate delegate;
    delegate.colors = palette(row.colors);
    QLColorSwitch colorSwitch;
    colorSwitch.setDelegate(&delegate);
    for (int i = 0; i < 6; ++i) {
      // With four colours, indexes 0 to 3 are valid and 4 and 5 are not.
      EXPECT_EQ(colorSwitch.swatchViews()[std::size_t(i)]->color().isValid(), i < row.colors) << row.colors << " " << i;
    }
    // No colour never matches an empty swatch, and an empty swatch offers nothing.
    colorSwitch.selectColor(QColor());
    EXPECT_TRUE(colorSwitch.ringFrame().isEmpty());
    click(colorSwitch.sixthSwatchView());
    EXPECT_FALSE(colorSwitch.selectedColor().isValid());
    EXPECT_TRUE(delegate.reported.isEmpty()) << row.colors;
  }
}

TEST(QLColorSwitchTest, EachNewDelegateBuildsSixNewSwatchesAndAMadeSwitchHasNoneUntilThen) {
  QLColorSwitch colorSwitch;
  // QPointer turns null when its widget is destroyed, so the old swatches can be tested after they
  // are replaced; plain pointers would dangle.
  std::vector<QPointer<QLRoundColorSwatchView>> first;
  for (QLRoundColorSwatchView* swatch : colorSwitch.swatchViews()) {
    EXPECT_FALSE(swatch->color().isValid());
    first.emplace_back(swatch);
  }
  click(colorSwitch.firstSwatchView());  // no delegate, no colours: nothing happens
  EXPECT_FALSE(colorSwitch.selectedColor().isValid());

  RecordingDelegate delegate;
  delegate.colors = palette(6);
  colorSwitch.setDelegate(&delegate);
  // No event loop runs between setDelegate and this check, so the old swatches must be deleted at
  // once, not by deleteLater.
  for (const auto& old : first) EXPECT_FALSE(old) << "the old swatches are gone";
  EXPECT_EQ(colorSwitch.findChildren<QLRoundColorSwatchView*>().size(), 6);
  EXPECT_EQ(colorSwitch.firstSwatchView()->color(), delegate.colors[0]);
  // A palette of seven from the delegate shows its first six.
  delegate.colors = palette(7);
  test::LogCapture log;
  // Setting the same delegate again reads its palette afresh. Unlike make, which refuses seven
  // colours, this logs the message and keeps the first six.
  colorSwitch.setDelegate(&delegate);
  EXPECT_TRUE(log.contains("QLColorSwitch can only hold 6 colors!"));
  EXPECT_EQ(colorSwitch.sixthSwatchView()->color(), delegate.colors[5]);
}

}  // namespace
}  // namespace quillet
