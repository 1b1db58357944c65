// The browser window of the real program: opened from the note window's settings menu, where the
// note typed for a terminal's folder is found and edited, and the note window then shows the edit.
#include <QTest>

#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

class BrowserDesktopTest : public QuilletDesktopFixture {
 protected:
  QByteArray visibleBrowser() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet Browser$"}).split('\n').value(0);
  }
};

TEST_F(BrowserDesktopTest, TheNoteOfATerminalsFolderIsEditedInTheBrowserAndTheNoteWindowShowsTheEdit) {
  if (!ApplicationRegistry().isInstalled(QLatin1String(kTerminalID))) GTEST_SKIP() << "xterm has no desktop entry";
  ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                            {{QStringLiteral("DebugMode"), true}}));
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  QTemporaryDir alphaDir;
  const QString alpha = QDir(alphaDir.path()).canonicalPath();
  const QByteArray alphaTerm = startTerminal("AlphaTerm", alpha, "40x10+20+300");
  ASSERT_FALSE(alphaTerm.isEmpty());

  // The note of the terminal's folder, typed in the note window.
  // The new terminal is in front as soon as it is mapped.
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(alpha) > 0; })) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "alpha note"});
  ASSERT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();

  // "Browse Quillets", the settings menu's first item: the browser opens and the attached note
  // window makes way for it.
  ASSERT_TRUE(openSettingsMenuOfNoteWindow()) << "no settings menu";
  xdotool({"key", "Down", "Return"});
  QByteArray browser;
  ASSERT_TRUE(test::spinUntil([&] { return !(browser = visibleBrowser()).isEmpty(); })) << log().toStdString();
  EXPECT_TRUE(test::spinUntil([&] { return visibleNoteWindow().isEmpty(); })) << "the note window made way";
  const auto browserFrame = geometryOf(browser);
  ASSERT_TRUE(browserFrame);
  EXPECT_EQ(browserFrame->width(), 720);
  ASSERT_TRUE(test::spinUntil([&] { return focusedWindow() == browser; }));

  // To the Quillets tab, from the keyboard: the terminal is the one application with notes and
  // comes selected with the keyboard in its table; to the right, its folder's note, and the editor.
  xdotool({"key", "alt+q"});
  QTest::qWait(500);  // the segment's press lasts a moment
  xdotool({"key", "Right"});
  QTest::qWait(200);
  xdotool({"key", "Right", "ctrl+End"});
  xdotool({"type", "--delay", "20", " edited"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note edited"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();
  EXPECT_EQ(recordsOf(QLatin1String(kTerminalID), alpha), 1);

  // The note window, shown again for the same terminal, holds the edit: what is typed there
  // comes after it.
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"key", "ctrl+End"});
  xdotool({"type", "--delay", "20", " more"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note edited more"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();
}

}  // namespace
}  // namespace quillet
