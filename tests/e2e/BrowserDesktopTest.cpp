// The browser window of the real program: opened from the note window's settings menu, where the
// note typed for a terminal's folder is found and edited, and the note window then shows the edit;
// its shared search field as the tabs change.
#include <QImage>
#include <QTest>

#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

class BrowserDesktopTest : public QuilletDesktopFixture {
 protected:
  QByteArray visibleBrowser() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet Browser$"}).split('\n').value(0);
  }
  // "Browse Quillets", the first item of the shown note window's settings menu; the browser once
  // it has the focus.
  QByteArray openBrowserFromTheNoteWindow() {
    if (!openSettingsMenuOfNoteWindow()) return {};
    xdotool({"key", "Down", "Return"});
    QByteArray browser;
    if (!test::spinUntil([&] { return !(browser = visibleBrowser()).isEmpty(); })) return {};
    return test::spinUntil([&] { return focusedWindow() == browser; }) ? browser : QByteArray();
  }
  // What the window shows in `area` (window coordinates), as the X server has it.
  QImage shot(const QByteArray& window, const QRect& area) {
    const QString file = scratch_.filePath("shot.png");
    QFile::remove(file);
    int code = -1;
    session_->run("import", {"-window", QString::fromLatin1(window), file}, &code);
    return code == 0 ? QImage(file).copy(area) : QImage();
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
  ASSERT_TRUE(newTerminalInFront(alphaTerm, alpha)) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "alpha note"});
  ASSERT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();

  // The browser opens, and the attached note window makes way for it.
  const QByteArray browser = openBrowserFromTheNoteWindow();
  ASSERT_FALSE(browser.isEmpty()) << log().toStdString();
  EXPECT_TRUE(test::spinUntil([&] { return visibleNoteWindow().isEmpty(); })) << "the note window made way";
  const auto browserFrame = geometryOf(browser);
  ASSERT_TRUE(browserFrame);
  EXPECT_EQ(browserFrame->width(), 720);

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

// Each tab puts its "Search By" button on the one search field: back on Notes after Tasks, the
// field looks as it did at first, with one button and the whole placeholder.
TEST_F(BrowserDesktopTest, TheSearchFieldLooksTheSameAfterNotesTasksNotes) {
  if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) GTEST_SKIP() << "ImageMagick's import is not installed";
  ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                            {{QStringLiteral("HasBeenLaunched"), true}, {QStringLiteral("DebugMode"), true}}));
  startQuillet();
  // Launching is over once the shipped scripts are in.
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const QByteArray browser = openBrowserFromTheNoteWindow();
  ASSERT_FALSE(browser.isEmpty()) << log().toStdString();
  const auto frame = geometryOf(browser);
  ASSERT_TRUE(frame);
  // The field sits at the right end of the bar over the tabs; the tab below is left out.
  const QRect field(frame->width() - 240, 0, 240, 50);

  // Every switch goes through a segment's mnemonic, as from the keyboard.
  const auto toTab = [&](const char* key) {
    xdotool({"key", key});
    QTest::qWait(600);  // the segment's press lasts a moment
  };
  // The pointer away from the field: no hover or tooltip differs between the shots.
  xdotool({"mousemove", "0", "799"});
  toTab("alt+n");
  const QImage first = shot(browser, field);
  ASSERT_FALSE(first.isNull()) << "no screenshot of the browser";
  const auto drawn = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != image.pixel(0, 0)) return true;
    return false;
  };
  ASSERT_TRUE(drawn(first)) << "the shot shows nothing of the field";
  toTab("alt+t");
  toTab("alt+n");
  const QImage again = shot(browser, field);
  if (again != first) {
    first.save(scratch_.filePath("first.png"));
    again.save(scratch_.filePath("again.png"));
  }
  EXPECT_EQ(again, first) << "the field changed; its shots are in " << scratch_.path().toStdString();
  scratch_.setAutoRemove(again == first);
}

}  // namespace
}  // namespace quillet
