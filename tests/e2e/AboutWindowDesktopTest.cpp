// The about window of the real program on a private X server: shown by itself at the first
// launch, left up by a click on itself, gone at the first click into another application.
#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

using AboutWindowDesktopTest = QuilletDesktopFixture;

TEST_F(AboutWindowDesktopTest, TheFirstLaunchShowsItAClickOnItLeavesItAndAClickInATerminalClosesIt) {
  // The terminal is there first, low on the screen, so that the about window opens clear of it.
  QTemporaryDir folder;
  const QByteArray terminal = startTerminal("AlphaTerm", folder.path(), "40x8+20+600");
  ASSERT_FALSE(terminal.isEmpty());

  startQuillet();
  QByteArray about;
  ASSERT_TRUE(test::spinUntil([&] { return !(about = visibleAboutWindow()).isEmpty(); }, 30000)) << log().toStdString();
  EXPECT_TRUE(log().contains("(windowDidLoad, SplashWindowController.cpp:")) << log().toStdString();
  const auto frame = geometryOf(about);
  ASSERT_TRUE(frame);
  const auto termFrame = geometryOf(terminal);
  ASSERT_TRUE(termFrame);
  ASSERT_FALSE(frame->intersects(*termFrame)) << "the terminal must not lie under the about window";

  // On the about window's own white margin, clear of its buttons: a click there is Quillet's own.
  xdotool({"mousemove", "--window", QString::fromLatin1(about), QString::number(frame->width() / 2), "8", "click", "1"});
  EXPECT_FALSE(test::spinUntil([&] { return visibleAboutWindow().isEmpty(); }, 2000))
      << "a click inside the about window closed it";

  xdotool({"mousemove", "--window", QString::fromLatin1(terminal), "40", "40", "click", "1"});
  EXPECT_TRUE(test::spinUntil([&] { return visibleAboutWindow().isEmpty(); })) << log().toStdString();
}

}  // namespace
}  // namespace quillet
