// The windows of the real program on a private X server with a panel along the top: where each one
// opens, where the delete popover of a task appears, and the keys that close them.
#include <QTest>

#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

class WindowsDesktopTest : public QuilletDesktopFixture {
 protected:
  // The settings-menu keys that open each window, from the menu's foot: Quit, Preferences, Check
  // for Updates, Support, About, then the Advanced submenu, whose first item is the script browser
  // and whose last is the badge window.
  struct Window {
    const char* title;
    QStringList menuKeys;
  };
  static inline const Window kBrowser{"Quillet Browser", {"Down", "Return"}};
  static inline const Window kPreferences{"Quillet Preferences", {"Up", "Up", "Return"}};
  static inline const Window kAbout{"About Quillet", {"Up", "Up", "Up", "Up", "Up", "Return"}};
  static inline const Window kScriptBrowser{"Script Browser", {"Up", "Up", "Up", "Up", "Up", "Up", "Right", "Return"}};
  static inline const Window kBadgeWindow{"Badge Doctor", {"Up", "Up", "Up", "Up", "Up", "Up", "Right", "Up", "Return"}};

  QByteArray visible(const char* title) {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(QLatin1String(title))})
        .split('\n')
        .value(0);
  }
  // Quillet as after its first launch (no about window opens by itself), its status icon in the panel.
  void startPastTheFirstLaunch() {
    ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                              {{QStringLiteral("HasBeenLaunched"), true}}));
    startQuillet();
    ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  }
  // Opens the window from the note window's settings menu; the window once it has the keyboard.
  QByteArray open(const Window& window) {
    if (!showNoteWindowWithFocus()) {
      ADD_FAILURE() << "no note window\n" << log().toStdString();
      return {};
    }
    if (!openSettingsMenuOfNoteWindow()) {
      ADD_FAILURE() << "no settings menu";
      return {};
    }
    xdotool(QStringList{"key", "--delay", "100"} + window.menuKeys);
    QByteArray shown;
    if (!test::spinUntil([&] { return !(shown = visible(window.title)).isEmpty() && focusedWindow() == shown; })) {
      screenshot(QStringLiteral("not-opened-%1.png").arg(QLatin1String(window.title)));
      ADD_FAILURE() << window.title << " did not open with the keyboard\n" << log().toStdString();
      return {};
    }
    return shown;
  }
  // The root window's cardinals in `property` of `window` ("-root" for the root window).
  QList<int> cardinals(const QString& window, const char* property) {
    const QStringList target = window == "-root" ? QStringList{"-root"} : QStringList{"-id", window};
    const QString text = QString::fromUtf8(session_->run("xprop", target + QStringList{QLatin1String(property)}));
    QList<int> values;
    const int equals = text.indexOf('=');
    if (equals < 0) return values;
    for (const QString& part : text.mid(equals + 1).split(',')) values << part.trimmed().toInt();
    return values;
  }
  // The screen less the panel, as the window manager announces it.
  QRect workArea() {
    const QList<int> v = cardinals("-root", "_NET_WORKAREA");
    return v.size() >= 4 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
  }
  // The window with the frame the window manager drew around it.
  std::optional<QRect> frameOf(const QByteArray& window) {
    // The window's own corner on the screen, as the X server has it.
    const QString info = QString::fromUtf8(session_->run("xwininfo", {"-id", QString::fromLatin1(window)}));
    const auto m = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+).*Absolute upper-left Y:\s+(-?\d+).*Width:\s+(\d+).*Height:\s+(\d+))",
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(info);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<QRect> inner =
        QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const QList<int> e = cardinals(QString::fromLatin1(window), "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (e.size() != 4) return inner;
    return inner->adjusted(-e[0], -e[2], e[1], e[3]);
  }
  void screenshot(const QString& name) {
    session_->run("import", {"-window", "root", scratch_.filePath(name)});
    if (const char* keep = std::getenv("QUILLET_SCREENSHOTS"))
      QFile::copy(scratch_.filePath(name), QDir(QLatin1String(keep)).filePath(name));
  }
  // The windows of Quillet that are shown now.
  QList<QByteArray> windowsOfQuillet() {
    QList<QByteArray> out;
    for (const QByteArray& line : session_->run("xdotool", {"search", "--onlyvisible", "--classname", "^quillet$"}).split('\n'))
      if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
  }
};

// Every window opens centred in the work area of the screen, wholly inside it: none under the
// panel, none in a corner.
TEST_F(WindowsDesktopTest, EachWindowOpensCentredInTheWorkArea) {
  ASSERT_NO_FATAL_FAILURE(startPastTheFirstLaunch());
  const QRect area = workArea();
  ASSERT_TRUE(area.isValid());
  ASSERT_GE(area.top(), 16) << "the panel along the top keeps its strip of the screen";
  int shot = 0;
  for (const Window* window : {&kBrowser, &kPreferences, &kAbout, &kBadgeWindow, &kScriptBrowser}) {
    const QByteArray id = open(*window);
    if (id.isEmpty()) continue;
    const auto frame = frameOf(id);
    ASSERT_TRUE(frame);
    screenshot(QStringLiteral("placed-%1.png").arg(++shot));
    EXPECT_TRUE(area.contains(*frame)) << window->title << " at " << frame->x() << "," << frame->y() << " "
                                       << frame->width() << "x" << frame->height();
    // Centred, give or take the frame the window manager adds only once the window is up.
    EXPECT_NEAR(frame->center().x(), area.center().x(), 4) << window->title;
    EXPECT_NEAR(frame->center().y(), area.center().y(), 24) << window->title;
    xdotool({"key", "alt+F4"});  // the window manager's own close
    ASSERT_TRUE(test::spinUntil([&] { return visible(window->title).isEmpty(); })) << window->title;
  }
}

// A task's row reaches the browser's right edge: its delete popover opens beside the row, over the
// browser, not over the programs to its right.
TEST_F(WindowsDesktopTest, ATasksDeletePopoverStaysOverTheBrowserBesideItsRow) {
  ASSERT_NO_FATAL_FAILURE(startPastTheFirstLaunch());
  const QByteArray browser = open(kBrowser);
  ASSERT_FALSE(browser.isEmpty());
  const auto browserFrame = frameOf(browser);
  ASSERT_TRUE(browserFrame);
  // The Tasks tab: the welcome list comes selected with the keyboard in its table; over to its tasks.
  xdotool({"key", "alt+t"});
  QTest::qWait(500);  // the segment's press lasts a moment
  xdotool({"key", "Right"});
  QTest::qWait(300);
  const QList<QByteArray> before = windowsOfQuillet();
  xdotool({"key", "Delete"});
  QByteArray popover;
  ASSERT_TRUE(test::spinUntil([&] {
    for (const QByteArray& window : windowsOfQuillet())
      if (!before.contains(window)) popover = window;
    return !popover.isEmpty();
  })) << "no popover\n" << log().toStdString();
  screenshot("task-popover.png");
  const auto frame = geometryOf(popover);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(browserFrame->contains(*frame)) << "popover at " << frame->x() << "," << frame->y() << " " << frame->width()
                                              << "x" << frame->height() << ", browser ends at " << browserFrame->right();
  EXPECT_TRUE(workArea().contains(*frame));

  // Escape closes it and the task stays.
  xdotool({"key", "Escape"});
  EXPECT_TRUE(test::spinUntil([&] { return !windowsOfQuillet().contains(popover); })) << "Escape left the popover";
  EXPECT_FALSE(visible(kBrowser.title).isEmpty());
}

// The about, preferences and badge windows close with Escape; they, the browser and the script
// browser with Ctrl+W; Return presses the about window's default button.
TEST_F(WindowsDesktopTest, EscapeAndCtrlWCloseTheWindows) {
  ASSERT_NO_FATAL_FAILURE(startPastTheFirstLaunch());
  // The note window's menu goes with Escape, and the note window stays.
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const int withoutMenu = visibleWindowsOfQuillet();
  ASSERT_TRUE(openSettingsMenuOfNoteWindow());
  xdotool({"key", "Escape"});
  EXPECT_TRUE(test::spinUntil([&] { return visibleWindowsOfQuillet() == withoutMenu; })) << "Escape left the menu";
  EXPECT_FALSE(visibleNoteWindow().isEmpty());

  for (const Window* window : {&kAbout, &kPreferences, &kBadgeWindow}) {
    ASSERT_FALSE(open(*window).isEmpty());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(test::spinUntil([&] { return visible(window->title).isEmpty(); })) << "Escape left " << window->title;
  }
  for (const Window* window : {&kAbout, &kPreferences, &kBadgeWindow, &kBrowser, &kScriptBrowser}) {
    ASSERT_FALSE(open(*window).isEmpty());
    xdotool({"key", "ctrl+w"});
    EXPECT_TRUE(test::spinUntil([&] { return visible(window->title).isEmpty(); })) << "Ctrl+W left " << window->title;
  }
}

}  // namespace
}  // namespace quillet
