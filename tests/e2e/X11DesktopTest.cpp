// The X11 back-ends against a real X server: window switches, raw clicks, grabbed hot keys.
#include <QDir>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include "context/ContextHarness.h"
#include "e2e/XvfbSession.h"
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/x11/CompositingManager.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostAppSource.h"
#include "platform/x11/X11GlobalEventSource.h"
#include "platform/x11/X11HotkeyGrabber.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

// A bare window of the test's own, on a connection of its own, that claims to belong to `pid`:
// its properties are whatever the test sets, byte for byte.
class BareWindow {
 public:
  BareWindow(const QString& display, uint32_t pid, int x) : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(x), 100, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    static const char cls[] = "bare\0QuilletBare";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof cls, cls);
    xcb_map_window(c_, window_);
    sync();
  }
  // Waits until the window manager has put it on the screen: before that, it cannot be
  // activated. A window manager that is still starting may drop the request; it is made again.
  bool waitUntilShown() {
    return test::spinUntil([&] {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
      const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      if (!viewable) {
        xcb_map_window(c_, window_);
        sync();
        QThread::msleep(100);
      }
      return viewable;
    }, 30000);
  }
  QString id() const { return QString::number(window_); }
  void set(const char* property, const char* type, const QByteArray& bytes) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom(property), atom(type), 8, uint32_t(bytes.size()),
                        bytes.constData());
    sync();
  }
  void remove(const char* property) {
    xcb_delete_property(c_, window_, atom(property));
    sync();
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  // Waits until the server has taken every request in.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
};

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

// Two windows of one process: the window in front is known from the start, it and its title are
// followed, the title read as the property's type says (WM_NAME is Latin-1 unless told otherwise),
// and the watch moves with the front.
TEST_F(X11DesktopTest, TheWindowInFrontAndItsTitleAreFollowed) {
  using Change = FrontmostAppSource::Change;
  BareWindow one(session_->display(), 424242, 40), two(session_->display(), 424242, 400);
  one.set("WM_NAME", "STRING", "caf\xe9 one");
  two.set("_NET_WM_NAME", "UTF8_STRING", "zwei \xc3\xbc");
  two.set("WM_NAME", "STRING", "not this one");
  ASSERT_TRUE(one.waitUntilShown() && two.waitUntilShown());
  const auto activate = [&](const BareWindow& window) {
    xdotool({"windowactivate", "--sync", window.id()});
    return test::spinUntil([&] { return session_->run("xdotool", {"getactivewindow"}) == window.id().toLatin1(); });
  };
  ASSERT_TRUE(activate(two));
  ApplicationRegistry registry;
  X11FrontmostAppSource source(connection_, registry, ::getpid());
  // Known at once, before anything changed.
  ASSERT_TRUE(source.frontmostApplication());
  EXPECT_EQ(source.frontmostApplication()->windowID, two.id().toUInt());
  EXPECT_EQ(source.frontmostApplication()->windowTitle, QString::fromUtf8("zwei \u00fc"));
  std::vector<std::pair<RunningApplication, Change>> seen;
  source.addHandler([&](const RunningApplication& app, Change change) { seen.emplace_back(app, change); });
  const auto next = [&](Change change, const QString& window, const QString& title) {
    if (!test::spinUntil([&] { return !seen.empty(); })) return ::testing::AssertionFailure() << "nothing reported";
    const auto [app, got] = seen.front();
    seen.erase(seen.begin());
    if (got != change || QString::number(app.windowID) != window || app.windowTitle != title ||
        app.processIdentifier != 424242) {
      return ::testing::AssertionFailure() << "window " << app.windowID << " title " << app.windowTitle.toStdString()
                                           << " change " << int(got);
    }
    return ::testing::AssertionSuccess();
  };

  ASSERT_TRUE(activate(one));
  EXPECT_TRUE(next(Change::window, one.id(), QString::fromUtf8("caf\u00e9 one")));
  one.set("WM_NAME", "STRING", "caf\xe9 two");
  EXPECT_TRUE(next(Change::title, one.id(), QString::fromUtf8("caf\u00e9 two")));
  ASSERT_TRUE(activate(two));
  EXPECT_TRUE(next(Change::window, two.id(), QString::fromUtf8("zwei \u00fc")));
  one.set("WM_NAME", "STRING", "behind");  // no longer in front: not followed
  two.set("_NET_WM_NAME", "UTF8_STRING", "zwei neu");
  EXPECT_TRUE(next(Change::title, two.id(), "zwei neu"));
  two.remove("_NET_WM_NAME");
  EXPECT_TRUE(next(Change::title, two.id(), "not this one"));
  two.set("WM_NAME", "COMPOUND_TEXT", "a\xe9 \x1b%G\xe2\x82\xac\x1b%@");
  EXPECT_TRUE(next(Change::title, two.id(), QString::fromUtf8("a\u00e9 \u20ac")));
  two.set("WM_NAME", "UTF8_STRING", "\xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(next(Change::title, two.id(), QString::fromUtf8("\u00e9t\u00e9")));
  test::spinUntil([] { return false; }, 200);
  EXPECT_TRUE(seen.empty()) << seen.front().first.windowTitle.toStdString();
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
  HotkeyGrabber::GrabFailure failure = HotkeyGrabber::GrabFailure::Refused;
  EXPECT_FALSE(otherGrabber.grab(Qt::CTRL | Qt::ALT | Qt::Key_N, [] {}, &failure));
  EXPECT_TRUE(log.contains("already taken by another program"));
  EXPECT_EQ(failure, HotkeyGrabber::GrabFailure::Taken) << "known when grab returns";

  // Released, the chord is free for the other program.
  grabber.ungrab(*id);
  EXPECT_TRUE(otherGrabber.grab(Qt::CTRL | Qt::ALT | Qt::Key_N, [] {}));
}

// openbox composites nothing; a program that takes the compositing manager's selection is one.
TEST_F(X11DesktopTest, ACompositingManagerIsSeenWhileOneHoldsItsSelection) {
  EXPECT_FALSE(CompositingManager::runsOn(*connection_));

  auto manager = X11Connection::open(session_->display().toLocal8Bit());
  ASSERT_TRUE(manager);
  xcb_connection_t* c = manager->xcb();
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, manager->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::string selection = "_NET_WM_CM_S" + std::to_string(manager->screenNumber());
  xcb_set_selection_owner(c, window, manager->atom(selection.c_str()), XCB_CURRENT_TIME);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the request has arrived
  EXPECT_TRUE(CompositingManager::runsOn(*connection_));

  manager.reset();  // its window, and with it the selection, goes with its connection
  EXPECT_TRUE(test::spinUntil([&] { return !CompositingManager::runsOn(*connection_); }));
}

}  // namespace
}  // namespace quillet
