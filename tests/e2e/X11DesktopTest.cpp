// The X11 back-ends against a real X server: window switches, raw clicks, grabbed hot keys.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include "context/ContextHarness.h"
#include "e2e/XvfbSession.h"
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostAppSource.h"
#include "platform/x11/X11GlobalEventSource.h"
#include "platform/x11/X11HotkeyGrabber.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

class X11DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
    connection_ = X11Connection::open(session_->display().toLocal8Bit());
    ASSERT_TRUE(connection_);
  }
  void TearDown() override {
    connection_.reset();
    session_.reset();
  }
  // An xterm of its own class whose shell waits in `folder`; its window id once mapped (a window
  // found before the window manager mapped it cannot be activated).
  QByteArray startXterm(const QString& cls, const QString& folder) {
    session_->start("xterm", {"-class", cls, "-e", "sleep", "120"}, folder);
    return session_->run("xdotool", {"search", "--sync", "--onlyvisible", "--class", cls}).split('\n').value(0);
  }
  void xdotool(const QStringList& arguments) {
    int code = -1;
    session_->run("xdotool", arguments, &code);
    ASSERT_EQ(code, 0) << arguments.join(' ').toStdString();
  }

  std::unique_ptr<test::XvfbSession> session_;
  std::shared_ptr<X11Connection> connection_;
};

TEST_F(X11DesktopTest, TheContextFollowsWindowSwitchesWithTheTerminalsFolder) {
  if (QStandardPaths::findExecutable("xterm").isEmpty() || !ApplicationRegistry().isInstalled("debian-xterm")) {
    GTEST_SKIP() << "xterm is not installed";
  }
  QTemporaryDir a, b, scripts;
  // The shipped terminal script, installed as the application would.
  ScriptInstaller(scripts.path()).installBundledScripts();
  ASSERT_TRUE(QFile::exists(scripts.filePath("debian-xterm.sh")));

  test::ContextHarness h;  // for its preferences, center and fakes
  ApplicationRegistry registry;
  ScriptManager manager(h.center, registry, scripts.path());
  X11FrontmostAppSource source(connection_, registry, ::getpid());
  ProcessScriptRunner runner;
  ContextObserver observer(source, h.tracker, manager, runner, h.preferences, h.center, "com.quilletapp.Quillet");

  const QByteArray alpha = startXterm("AlphaTerm", QDir(a.path()).canonicalPath());
  const QByteArray beta = startXterm("BetaTerm", QDir(b.path()).canonicalPath());
  ASSERT_FALSE(alpha.isEmpty());
  ASSERT_FALSE(beta.isEmpty());
  const auto contextBecomes = [&](const QString& folder) {
    return test::spinUntil([&] { return observer.currentContext() == NoteContext{"debian-xterm", folder}; }, 15000);
  };
  for (int round = 0; round < 2; ++round) {
    xdotool({"windowactivate", "--sync", QString::fromLatin1(alpha)});
    EXPECT_TRUE(contextBecomes(QDir(a.path()).canonicalPath())) << observer.currentContext().docID.toStdString();
    xdotool({"windowactivate", "--sync", QString::fromLatin1(beta)});
    EXPECT_TRUE(contextBecomes(QDir(b.path()).canonicalPath())) << observer.currentContext().docID.toStdString();
  }
  ASSERT_TRUE(observer.foregroundApp());
  EXPECT_EQ(QByteArray::number(observer.foregroundApp()->windowID), beta);
  h.waitForRetrievals();
}

TEST_F(X11DesktopTest, ARawLeftClickIsSeenGloballyUnlessItIsOverOurWindow) {
  // Pretend that we own the top-left corner of the screen.
  X11GlobalEventSource source(connection_, [](QPoint p) { return p.x() < 100 && p.y() < 100; });
  std::vector<InputEvent> clicks;
  source.addGlobalMonitor(EventMask::LeftMouseDown, [&](const InputEvent& e) { clicks.push_back(e); });
  test::spinUntil([] { return false; }, 200);  // let the selection reach the server

  xdotool({"mousemove", "600", "400", "click", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return clicks.size() == 1; }));
  EXPECT_EQ(clicks[0].location, QPoint(600, 400));
  EXPECT_EQ(clicks[0].clickCount, 1);

  test::spinUntil([] { return false; }, 600);  // past the double-click interval
  xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return clicks.size() == 3; }));
  EXPECT_EQ(clicks[1].clickCount, 1);
  EXPECT_EQ(clicks[2].clickCount, 2);

  xdotool({"mousemove", "20", "20", "click", "1"});
  // Raw events carry no position, so the pointer is asked when the event is read: let it stay.
  test::spinUntil([] { return false; }, 300);
  xdotool({"mousemove", "700", "20", "click", "3"});  // not the left button
  test::spinUntil([] { return false; }, 300);
  EXPECT_EQ(clicks.size(), 3u);
}

// The raw XInput events this client has selected on the root window, over all master devices.
uint32_t selectedRawEvents(X11Connection& connection) {
  xcb_input_xi_get_selected_events_reply_t* reply = xcb_input_xi_get_selected_events_reply(
      connection.xcb(), xcb_input_xi_get_selected_events(connection.xcb(), connection.root()), nullptr);
  uint32_t selected = 0;
  if (!reply) return selected;
  for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply); it.rem; xcb_input_event_mask_next(&it)) {
    if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0) {
      selected |= xcb_input_event_mask_mask(it.data)[0];
    }
  }
  std::free(reply);
  return selected;
}

TEST_F(X11DesktopTest, KeyPressesOfOtherApplicationsAreSelectedOnlyWhileAMonitorWatchesThem) {
  X11GlobalEventSource source(connection_);
  NotificationCenter center;
  GlobalEventTracker tracker(source, center);
  tracker.startMonitoring();
  EXPECT_EQ(selectedRawEvents(*connection_), uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS));
  const auto keys = source.addGlobalMonitor(EventMask::KeyDown, [](const InputEvent&) {});
  ASSERT_TRUE(keys);
  EXPECT_EQ(selectedRawEvents(*connection_),
            uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS));
  source.removeMonitor(*keys);
  EXPECT_EQ(selectedRawEvents(*connection_), uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS));
  tracker.stopMonitoring();
  EXPECT_EQ(selectedRawEvents(*connection_), 0u);
}

TEST_F(X11DesktopTest, AGrabbedHotKeyFiresAndACollisionIsLogged) {
  X11HotkeyGrabber grabber(connection_);
  int fired = 0;
  const auto id = grabber.grab(Qt::CTRL | Qt::ALT | Qt::Key_N, [&] { ++fired; });
  ASSERT_TRUE(id);
  xdotool({"key", "ctrl+alt+n"});
  ASSERT_TRUE(test::spinUntil([&] { return fired == 1; }));
  xdotool({"key", "ctrl+n"});
  test::spinUntil([] { return false; }, 200);
  EXPECT_EQ(fired, 1);

  // Another program (another connection) asking for the same chord is refused.
  auto other = X11Connection::open(session_->display().toLocal8Bit());
  X11HotkeyGrabber otherGrabber(other);
  test::LogCapture log;
  EXPECT_FALSE(otherGrabber.grab(Qt::CTRL | Qt::ALT | Qt::Key_N, [] {}));
  EXPECT_TRUE(log.contains("already taken by another program"));

  // Released, the chord is free for the other program.
  grabber.ungrab(*id);
  EXPECT_TRUE(otherGrabber.grab(Qt::CTRL | Qt::ALT | Qt::Key_N, [] {}));
}

}  // namespace
}  // namespace quillet
