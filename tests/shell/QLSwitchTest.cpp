#include "shell/QLSwitch.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// Frames here are in the widget's coordinates, y pointing down: the knob's lower edge 4 points
// above the switch's, which is 25 high.
TEST(QLSwitchTest, AnySizeGivenMakesA55By25SwitchThatIsOffWithItsKnobAtTheStart) {
  QLSwitch toggle(QRect(7, 3, 200, 100));
  EXPECT_EQ(toggle.geometry(), QRect(7, 3, 55, 25));
  EXPECT_FALSE(toggle.on());
  EXPECT_EQ(toggle.knobFrame(), QRect(0, 5, 20, 20));
  // The lettering hangs on the knob: 24 to its left, 75 wide, 16 high, on the knob's lower edge.
  EXPECT_EQ(toggle.letteringFrame(), QRect(-24, 9, 75, 16));
}

TEST(QLSwitchTest, AClickFlipsAnEnabledSwitchAndRunsItsActionADisabledOneChangesNothing) {
  QLSwitch toggle;
  QSignalSpy actions(&toggle, &QLSwitch::activated);
  toggle.setEnabled(false);
  EXPECT_EQ(toggle.alphaValue(), 0.5);
  QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 12));
  EXPECT_FALSE(toggle.on());
  EXPECT_EQ(toggle.knobFrame(), QRect(0, 5, 20, 20));
  EXPECT_EQ(actions.count(), 0);

  toggle.setEnabled(true);
  EXPECT_EQ(toggle.alphaValue(), 1.0);
  const struct {
    bool on;
    QRect knob;
  } clicks[] = {{true, QRect(35, 5, 16, 16)}, {false, QRect(4, 5, 16, 16)}};
  for (const auto& expected : clicks) {
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(toggle.on(), expected.on);
    EXPECT_EQ(toggle.knobFrame(), expected.knob);
    EXPECT_EQ(toggle.letteringFrame().topLeft(), expected.knob.topLeft() + QPoint(-24, 0));
  }
  EXPECT_EQ(actions.count(), 2);
  toggle.setOn(true);
  EXPECT_EQ(actions.count(), 2) << "setting the state is not a click";
}

}  // namespace
}  // namespace quillet
