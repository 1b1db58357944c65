#include "platform/appkit/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// A 1280x800 screen under a 22-pixel panel, and a second screen to its right.
const QRect kUnderPanel(0, 22, 1280, 778);
const QRect kSecondScreen(1280, 0, 1920, 1080);

TEST(WindowPlacement, ANewWindowsFrameIsCentredInTheWorkArea) {
  const struct {
    const char* what;
    QSize frame;
    QRect area;
    QRect expected;
  } cases[] = {
      {"fits below the panel", {720, 450}, kUnderPanel, {280, 186, 720, 450}},
      {"on the second screen", {800, 600}, kSecondScreen, {1840, 240, 800, 600}},
      {"an odd size rounds to the top left", {721, 451}, kUnderPanel, {279, 185, 721, 451}},
      {"taller than the area: the title bar stays under the panel", {600, 900}, kUnderPanel, {340, 22, 600, 900}},
      {"larger both ways: its corner in the area's", {1400, 900}, kSecondScreen.adjusted(0, 0, -800, -300),
       {1280, 0, 1400, 900}},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowPlacement::centredFrame(c.frame, c.area), c.expected) << c.what;
}

TEST(WindowPlacement, APopoverOpensBesideItsRowInsideItsWindowAndWorkArea) {
  const QSize popover(200, 80);
  const struct {
    const char* what;
    QRect anchor;
    QRect window;
    QRect area;
    QPoint expected;
  } cases[] = {
      {"room to the right of the row", {10, 300, 150, 24}, {0, 200, 720, 450}, kUnderPanel, {160, 272}},
      {"a row as wide as the window: inside its right edge", {300, 300, 420, 24}, {0, 200, 720, 450}, kUnderPanel,
       {520, 272}},
      {"a row near the screen's foot", {10, 770, 150, 24}, {0, 400, 720, 425}, kUnderPanel, {160, 720}},
      {"a row near the panel", {10, 20, 150, 24}, {0, 0, 720, 425}, kUnderPanel, {160, 22}},
      {"a window past the screen's right edge", {1000, 300, 150, 24}, {900, 200, 720, 450}, kUnderPanel,
       {1080, 272}},
      {"on the second screen", {1300, 500, 400, 30}, {1290, 400, 500, 300}, kSecondScreen, {1590, 475}},
      {"a window narrower than the popover: its left edge", {10, 300, 100, 24}, {0, 200, 150, 300}, kUnderPanel,
       {0, 272}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowPlacement::popoverOrigin(popover, c.anchor, c.window, c.area), c.expected) << c.what;
}

// The screen's work area of the offscreen platform is the whole screen: a window shown the first
// time is centred in it, and keeps the place it was given or moved to when it is shown again.
TEST(WindowPlacement, AWindowIsPlacedOnlyBeforeItsFirstShowing) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.resize(300, 200);
  WindowPlacement::bringToFront(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Give or take the frame, which a window has only once it is shown.
  const QRect frame = window.frameGeometry();
  const int slack = std::max(frame.width() - window.width(), frame.height() - window.height()) + 1;
  const QRect expected = WindowPlacement::centredFrame(frame.size(), area);
  EXPECT_NEAR(frame.center().x(), expected.center().x(), slack);
  EXPECT_NEAR(frame.center().y(), expected.center().y(), slack);

  window.close();
  window.move(10, 20);
  WindowPlacement::bringToFront(window);
  EXPECT_EQ(window.pos(), QPoint(10, 20));

  QWidget placed;
  placed.resize(300, 200);
  placed.move(40, 50);
  WindowPlacement::bringToFront(placed);
  EXPECT_EQ(placed.pos(), QPoint(40, 50)) << "a window its owner placed stays there";
}

}  // namespace
}  // namespace quillet
