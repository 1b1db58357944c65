#include "shell/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "browser/BrowserTabsFixture.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindowController.h"
#include "context/GlobalEventTracker.h"
#include "scriptbrowser/ScriptBrowserWindowController.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ShellWindowController.h"

#include "notewindow/PendingNoteTexts.h"
#include "notewindow/PopoverArrowView.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/QuilletWindowController.h"
#include "platform/crash/CrashReporter.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "shell/BadgeDoctorWindowController.h"
#include "shell/DockMenuController.h"
#include "shell/PreferencesWindowController.h"
#include "shell/QuitGuard.h"
#include "shell/ShellHarness.h"
#include "shell/SplashWindowController.h"
#include "shell/StatusItemController.h"
#include "store/QuilletManager.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

using Keys = AppDelegate::DefaultsKeys;
using Names = AppDelegate::WindowNames;

// A window the delegate owns, standing in for one still to be built: it writes down what it is asked.
class StandInWindow : public ShellWindowController {
 public:
  StandInWindow(QString name, QStringList& log, const QStringList& keepsUnsavedWork)
      : name_(std::move(name)), log_(log), keepsUnsavedWork_(keepsUnsavedWork) {}
  void showWindow() override { log_ << "show " + name_; }
  void handleGlobalMouseDown() override { log_ << "click " + name_; }
  // The list is read when the question is asked, so a test can change the answer of a window that
  // already exists. The question is logged whatever the answer.
  bool mayQuit() override {
    log_ << "may quit? " + name_;
    return !keepsUnsavedWork_.contains(name_);
  }

 private:
  QString name_;
  // Both lists are the fixture's own, held by reference: entries from several windows interleave
  // in one log in the order they happened.
  QStringList& log_;
  const QStringList& keepsUnsavedWork_;
};

// The delegate over the harness's services; each start-up step only writes its name down (and sets
// the flag its real component would set).
class AppDelegateTest : public ::testing::Test {
 protected:
  // Builds a fresh set of services for one delegate. The lambdas capture the fixture and write
  // into its lists, so the fixture has to outlive any delegate that holds them.
  AppDelegate::Services recordingServices() {
    AppDelegate::Services s;
    // Makes a step that logs its name when it runs, not when it is built. With a flag key it also
    // stores true in the defaults, which is how a later launch knows to skip the step; without one
    // it leaves the defaults alone.
    const auto step = [this](QString name, const char* setsFlag = nullptr) {
      return [this, name, setsFlag] {
        steps << name;
        if (setsFlag) h.defaults.setBool(QLatin1String(setsFlag), true);
      };
    };
    s.registerBoxFont = step("box font");
    s.removeStaleTemporaries = step("stale temporaries");
    s.migrateTorvanData = step("older edition", Keys::HasMigratedTorvanData);
    // The question and the work have separate entries: "browser data?" alone means the answer was
    // no, and "browser data?" followed by "browser data" means the migration ran.
    s.canMigrateBrowserData = [this] {
      steps << "browser data?";
      return browserDataOpens;
    };
    s.migrateBrowserData = step("browser data");
    s.convertURLNoteFiles = step("URL notes", Keys::HasConvertedURLNotes);
    s.hasInstalledScripts = [this] {
      steps << "scripts?";
      return scriptsInstalled;
    };
    s.installBundledScripts = step("install scripts");
    s.makeNoteWindow = [this]() -> std::unique_ptr<QuilletWindowController> {
      // The entry's text depends on whether the crash reporter exists by now, so a start-up that
      // made the window too early would fail the comparison of the step lists.
      steps << (delegate && delegate->crashReporter() ? "note window" : "note window before the crash reporter");
      // The fixture owns the window and the delegate owns the controller made over it. Each start
      // replaces the window, so the delegate of the previous start has to be gone by then.
      window = std::make_unique<QuilletWindow>(
          QuilletWindow::Collaborators{&h.preferences, &h.defaults, [] { return QRectF(1000, 0, 22, 22); }, {}});
      QuilletWindowController::Collaborators c;
      c.preferences = &h.preferences;
      c.center = &h.center;
      c.defaults = &h.defaults;
      c.currentContext = [this] { return h.observer.currentContext(); };
      // No context has a note as far as this controller is told.
      c.hasNoteFor = [](const QString&, const QString&) { return false; };
      c.content.themeManager = &h.themes;
      return std::make_unique<QuilletWindowController>(*window, std::move(c));
    };
    s.createWelcomeNote = step("welcome note", Keys::hasCreatedWelcomeNote);
    s.createWelcomeTaskList = step("welcome tasks", Keys::hasCreatedWelcomeTasks);
    s.makeWindowController = [this](const QString& name) -> std::unique_ptr<ShellWindowController> {
      // Logged before the refusal below, so a failed attempt still leaves its "make" entry and
      // repeated attempts can be counted.
      windows << "make " + name;
      // The splash is the one window also entered among the steps, because its place between the
      // note window and the welcome note is part of the start-up order.
      if (name == QLatin1String(Names::Splash)) steps << "splash";
      if (cannotMake.contains(name)) return nullptr;
      if (realSplash && name == QLatin1String(Names::Splash))
        return std::make_unique<SplashWindowController>(
            SplashWindowController::Collaborators{&h.center, &h.desktop, QStringLiteral("2.0")});
      return std::make_unique<StandInWindow>(name, windows, keepsUnsavedWork);
    };
    s.makeBrowser = [this] {
      windows << "make browser";
      return std::make_unique<BrowserWindowController>(tabs.factory(), h.center);
    };
    s.workspace = &h.desktop;
    s.savePendingNotes = [this] {
      steps << "save pending notes";
      return true;
    };
    return s;
  }
  // Starts a delegate on the fixture's current answers, so switches such as realSplash and
  // browserDataOpens must be set before the call. Only the steps are cleared; the window log keeps
  // what came earlier.
  AppDelegate& launch() {
    steps.clear();
    // The pointer is assigned before start-up begins because the note window service looks through
    // it for the crash reporter.
    delegate = std::make_unique<AppDelegate>(recordingServices(), h.center);
    delegate->applicationDidFinishLaunching();
    return *delegate;
  }

  // Members are destroyed from the bottom up: the delegate goes first, then the note window, and
  // the harness with its center and defaults goes last. Keep that order when adding members.
  test::ShellHarness h;
  UserDefaults groupDefaults{QStringLiteral("group.test"), h.dir.filePath("group")};
  FakeDistributedCenter distributed;
  QuilletManager quillets{{&groupDefaults, &distributed, &h.center, &h.registry, {}, nullptr, nullptr}};
  std::unique_ptr<StatusItemController> statusItem =
      std::make_unique<StatusItemController>(h.makeMenu(), std::make_unique<FakeStatusItem>(), h.center);
  // These objects are not passed in the services, yet the delegate finds them: the first-launch
  // test gets this same status item back from it. Each entry stands below the object it refers to,
  // so it is undone before that object dies.
  ScopedShared<StatusItemController> sharedStatusItem{*statusItem};
  ScopedShared<PreferencesManager> sharedPreferences{h.preferences};
  ScopedShared<ThemeManager> sharedThemes{h.themes};
  ScopedShared<QuilletManager> sharedQuillets{quillets};
  ScopedShared<ContextObserver> sharedObserver{h.observer};

  // Shows the note window, attached under the status item or free-standing.
  void showNoteWindow(bool attached) {
    // The attachment is set before showing. A failed assertion in here returns from this helper
    // only, and the calling test carries on.
    window->setAttached(attached);
    delegate->quilletWindowController()->showWindow();
    ASSERT_TRUE(window->isVisible());
  }
  QMainWindow* browserWindow() const {
    // Null until a first request makes the browser, and still null when it could not be made.
    return delegate->browserWindowController() ? delegate->browserWindowController()->window() : nullptr;
  }
  bool browserVisible() const { return browserWindow() && browserWindow()->isVisible(); }

  // Start-up steps, questions and the final save, in the order they ran.
  QStringList steps;
  // One "make", "show", "click" or "may quit?" entry per event, followed by the window's name.
  QStringList windows;
  // Names for which the window service returns null. It is read at each request, so it can be
  // filled after the launch.
  QStringList cannotMake;
  QStringList keepsUnsavedWork;  // stand-ins whose user keeps the application running
  bool realSplash = false;  // the about window itself instead of a stand-in
  test::BrowserTabsFixture tabs;
  bool browserDataOpens = false;
  bool scriptsInstalled = false;
  // Declared above the delegate so that it outlives the controller the delegate owns.
  std::unique_ptr<QuilletWindow> window;
  std::unique_ptr<AppDelegate> delegate;
};

// The defaults start without flags and both questions are answered no. That is why "browser data?"
// is followed by no migration, while "scripts?" is followed by the installation.
TEST_F(AppDelegateTest, AFirstLaunchRunsEveryStepInOrderAndSetsEveryFlag) {
  AppDelegate& app = launch();
  EXPECT_EQ(&app.statusItemController(), statusItem.get());
  EXPECT_EQ(&app.notesManager(), &quillets);
  EXPECT_EQ(&app.contextObserver(), &h.observer);
  EXPECT_EQ(steps, QStringList({"box font", "stale temporaries", "older edition", "browser data?", "URL notes", "scripts?",
                                "install scripts", "note window", "splash", "welcome note", "welcome tasks"}));
  // HasBeenLaunched is the one flag here that no recorded step sets, so finding it shows that the
  // delegate stores it itself. The other four come from their steps.
  for (const char* key : {Keys::HasBeenLaunched, Keys::HasMigratedTorvanData, Keys::HasConvertedURLNotes,
                          Keys::hasCreatedWelcomeNote, Keys::hasCreatedWelcomeTasks}) {
    EXPECT_TRUE(h.defaults.boolForKey(QLatin1String(key))) << key;
  }
  ASSERT_TRUE(app.crashReporter());
  EXPECT_TRUE(app.crashReporter()->isRunning());
  ASSERT_TRUE(app.quilletWindowController());
  EXPECT_TRUE(window->attached());
  EXPECT_FALSE(window->isVisible());  // the controller's rules show it, not the start-up

  // Of the logged windows only the splash is made at launch; the others wait for a request.
  EXPECT_EQ(windows, QStringList({"make SplashWindowController", "show SplashWindowController"}));
  steps.clear();
  windows.clear();
  // After termination the requests below must go unheard. The splash already exists, so a delegate
  // still listening would at least log a "show" for it.
  app.applicationWillTerminate();
  EXPECT_EQ(steps, QStringList{"save pending notes"}) << "quitting tries the unsaved notes once more";
  h.center.post(QStringLiteral("ShowAbout"));
  h.center.post(QStringLiteral("ShowNoteBrowser"));
  EXPECT_TRUE(windows.isEmpty());
}

TEST_F(AppDelegateTest, EachWindowIsMadeOnItsFirstRequestKeptAndShownOnEveryRequest) {
  AppDelegate& app = launch();
  windows.clear();
  const struct {
    const char* request;
    const char* window;
    // A pointer to the delegate's getter, so one loop can check the window each row's request
    // fills in.
    ShellWindowController* (AppDelegate::*field)() const;
  } rows[] = {
      {"ShowPreferences", Names::Preferences, &AppDelegate::preferencesWindowController},
      {"ShowBadgeDoctor", Names::BadgeDoctor, &AppDelegate::badgeDoctorWindowController},
      {"ShowScriptBrowser", Names::ScriptBrowser, &AppDelegate::scriptBrowserWindowController},
      {"ShowAbout", Names::Splash, &AppDelegate::splashWindowController},
  };
  for (const auto& row : rows) {
    windows.clear();
    const QString name = QLatin1String(row.window);
    // The splash exists since the launch, so its row expects two "show" entries and no "make". The
    // other three rows start from null and expect one "make" and then two shows.
    ShellWindowController* before = (app.*row.field)();
    h.center.post(QLatin1String(row.request));
    ShellWindowController* made = (app.*row.field)();
    ASSERT_TRUE(made) << row.request;
    h.center.post(QLatin1String(row.request));
    EXPECT_EQ((app.*row.field)(), made) << row.request;
    const QStringList shownTwice{"show " + name, "show " + name};
    EXPECT_EQ(windows, before ? shownTwice : QStringList{"make " + name} + shownTwice) << row.request;
  }

  // The browser, from its notification and from the shortcut, is one window too.
  windows.clear();
  h.center.post(QStringLiteral("ShowNoteBrowser"));
  QMainWindow* browser = browserWindow();
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->isVisible());
  // The shortcut toggles, so the browser has to be closed first for the next press to show it. The
  // same pointer afterwards proves it was hidden and reused, not rebuilt.
  browser->close();
  h.center.post(QStringLiteral("ShowHideBrowserShortcutFired"));
  EXPECT_EQ(browserWindow(), browser);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(windows, QStringList{"make browser"});
  // It carries the main menu.
  ASSERT_EQ(browser->menuBar()->actions().size(), 2);
  // Compared by address: the menu bar holds the delegate's own File and Help menus in that order,
  // not copies.
  EXPECT_EQ(browser->menuBar()->actions()[0]->menu(), app.fileMenu());
  EXPECT_EQ(browser->menuBar()->actions()[1]->menu(), app.helpMenu());
}

TEST_F(AppDelegateTest, AWindowThatCannotBeMadeShowsNothingAndIsTriedAgainNextTime) {
  AppDelegate& app = launch();
  // Filled after the launch, so the splash is already there and refusing its name has no effect
  // any more.
  cannotMake << Names::Preferences << Names::Splash;
  windows.clear();
  h.center.post(QStringLiteral("ShowPreferences"));
  h.center.post(QStringLiteral("ShowPreferences"));
  h.center.post(QStringLiteral("ShowAbout"));
  // Two "make" entries without a "show" mean that the null result was not remembered and the
  // second request tried again. "About" goes straight to showing the window it has.
  EXPECT_EQ(windows, QStringList({"make PreferencesWindowController", "make PreferencesWindowController",
                                  "show SplashWindowController"}))
      << "the splash made at the first launch is kept";
  EXPECT_FALSE(app.preferencesWindowController());

  // The application's own windows: a name it has no window for says so in the log.
  const auto make = AppDelegate::standardServices().makeWindowController;
  // Each controller dies at the end of its own statement, so only its type is checked and no
  // window is shown.
  EXPECT_TRUE(dynamic_cast<SplashWindowController*>(make(QLatin1String(Names::Splash)).get()));
  EXPECT_TRUE(dynamic_cast<BadgeDoctorWindowController*>(make(QLatin1String(Names::BadgeDoctor)).get()));
  EXPECT_TRUE(dynamic_cast<PreferencesWindowController*>(make(QLatin1String(Names::Preferences)).get()));
  test::LogCapture log;
  EXPECT_FALSE(make(QStringLiteral("NoSuchWindowController")));
  EXPECT_TRUE(log.contains("there is no window named NoSuchWindowController"));
}

TEST_F(AppDelegateTest, AWindowWithUnsavedWorkKeepsTheApplicationFromQuitting) {
  PendingNoteTexts pending(h.center);
  int askedAboutNotes = 0;
  // Counts the call and answers yes. Since it would allow quitting, a refusal from the guard can
  // only come from a window.
  const auto ask = [&](int, const QString&) { return ++askedAboutNotes, true; };
  launch();
  h.center.post(QStringLiteral("ShowScriptBrowser"));
  h.center.post(QStringLiteral("ShowPreferences"));
  windows.clear();
  // Both windows allow it. The entries are looked up one by one, so the order in which windows are
  // asked is left open.
  EXPECT_TRUE(QuitGuard::mayQuit(pending, ask));
  EXPECT_TRUE(windows.contains("may quit? ScriptBrowserWindowController"));
  EXPECT_TRUE(windows.contains("may quit? PreferencesWindowController"));

  // The script browser was made earlier but reads this list when asked, so its answer changes
  // without making it again.
  keepsUnsavedWork << Names::ScriptBrowser;
  EXPECT_FALSE(QuitGuard::mayQuit(pending, ask));
  EXPECT_EQ(askedAboutNotes, 0) << "nothing was pending";

  // The list still names the script browser, but with the delegate its windows are gone and nobody
  // is left to refuse.
  delegate.reset();
  EXPECT_TRUE(QuitGuard::mayQuit(pending, ask)) << "no windows once the delegate is gone";
}

// The splash is presented twice here, at the launch and on request. If each presentation
// registered for clicks, one click would be logged twice.
TEST_F(AppDelegateTest, TheSplashWindowHearsEachClickOnceHoweverOftenItWasPresented) {
  launch();
  h.center.post(QStringLiteral("ShowAbout"));
  windows.clear();
  h.center.post(QLatin1String(GlobalEventTracker::Notifications::GlobalMouseClick));
  EXPECT_EQ(windows, QStringList{"click SplashWindowController"});
}

// The about window itself: shown at the first launch, once however often "About" is chosen, and
// gone at the first click in another application.
TEST_F(AppDelegateTest, AboutTwiceShowsOneAboutWindowThatTheFirstOutsideClickCloses) {
  // Must come before the launch, because the splash is made during start-up and then kept.
  realSplash = true;
  AppDelegate& app = launch();
  auto* splash = dynamic_cast<SplashWindowController*>(app.splashWindowController());
  ASSERT_TRUE(splash);
  // This local hides the fixture's member of the same name: below, it is the about window and not
  // the note window.
  QWidget* window = splash->window();
  EXPECT_TRUE(window->isVisible()) << "the first launch shows it";
  EXPECT_EQ(splash->versionLabel()->text(), QStringLiteral("Version 2.0"));
  h.events.sendGlobal(FakeGlobalEventSource::click());
  EXPECT_FALSE(window->isVisible());

  const auto clickListeners = [&] { return h.center.observerCount(QLatin1String(GlobalEventTracker::Notifications::GlobalMouseClick)); };
  // Taken while the about window is closed, so it counts the listeners that are there anyway. Open
  // must add exactly one, however often it was presented, and closing must bring the count back.
  const std::size_t idle = clickListeners();
  QAction* about = statusItem->menuController().aboutMenuItem();
  ASSERT_TRUE(about);
  about->trigger();
  about->trigger();
  EXPECT_EQ(app.splashWindowController(), splash);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(clickListeners(), idle + 1) << "one registration for the two presentations";
  // Counts visible windows by title across the whole application, which also catches a second
  // about window the delegate does not point to.
  int aboutWindows = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    aboutWindows += w->isVisible() && w->windowTitle() == QLatin1String("About Quillet");
  EXPECT_EQ(aboutWindows, 1);

  h.events.sendLocal(FakeGlobalEventSource::click());
  EXPECT_TRUE(window->isVisible()) << "a click in one of Quillet's own windows leaves it";
  h.events.sendGlobal(FakeGlobalEventSource::click());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(clickListeners(), idle);
}

// An attached note window gives way to the browser and the script browser but stays for the
// preferences and the badge doctor. A free-standing one stays in both rows that try it.
TEST_F(AppDelegateTest, TheAttachedNoteWindowMakesWayForTheBrowserAndTheScriptBrowser) {
  launch();
  const struct {
    const char* request;
    bool attached;
    bool noteStays;
  } rows[] = {
      {"ShowNoteBrowser", true, false},      {"ShowNoteBrowser", false, true},
      {"ShowScriptBrowser", true, false},    {"ShowScriptBrowser", false, true},
      {"ShowHideBrowserShortcutFired", true, false},
      {"ShowPreferences", true, true},       {"ShowBadgeDoctor", true, true},
  };
  for (const auto& row : rows) {
    // A browser left open by an earlier row would turn the shortcut row into a closing press, and
    // then the note window would stay. The check also covers the first row, where no browser
    // exists yet.
    if (browserWindow()) browserWindow()->close();
    showNoteWindow(row.attached);
    h.center.post(QLatin1String(row.request));
    EXPECT_EQ(window->isVisible(), row.noteStays) << row.request << (row.attached ? " attached" : " free-standing");
  }
}

TEST_F(AppDelegateTest, TheBrowserShortcutOpensAndClosesTheBrowserAndTheSecondPressLeavesTheNoteWindow) {
  launch();
  const QString shortcut = QStringLiteral("ShowHideBrowserShortcutFired");
  h.center.post(shortcut);
  EXPECT_TRUE(browserVisible());
  // Shown while the browser is open, so the next press closes the browser with the note window
  // attached. The third press opens it again, and only then does the note window hide.
  showNoteWindow(true);
  h.center.post(shortcut);
  EXPECT_FALSE(browserVisible());
  EXPECT_TRUE(window->isVisible()) << "closing the browser leaves the note window alone";
  h.center.post(shortcut);
  EXPECT_TRUE(browserVisible());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AppDelegateTest, WithoutABrowserTheRequestsShowNothingButTheNoteWindowStillMakesWay) {
  launch();
  // The first delegate goes before the second is built, so that just one of them answers the
  // requests below. The flags it set remain, so this is a later launch.
  delegate.reset();
  steps.clear();
  AppDelegate::Services s = recordingServices();
  // The service returns null, so each request for the browser finds nothing to show.
  s.makeBrowser = [] { return std::unique_ptr<BrowserWindowController>(); };
  delegate = std::make_unique<AppDelegate>(std::move(s), h.center);
  delegate->applicationDidFinishLaunching();
  showNoteWindow(true);
  h.center.post(QStringLiteral("ShowHideBrowserShortcutFired"));
  // The two requests differ here: the shortcut gives up before touching the note window, while
  // ShowNoteBrowser hides it even though no browser appears.
  EXPECT_TRUE(window->isVisible()) << "the shortcut stops without a browser";
  h.center.post(QStringLiteral("ShowNoteBrowser"));
  EXPECT_FALSE(delegate->browserWindowController());
  EXPECT_FALSE(window->isVisible());
}

// What the File menu offers after each tab report, as "title shortcut" per visible New item.
TEST_F(AppDelegateTest, TheNewItemsFollowTheTabInFront) {
  AppDelegate& app = launch();
  // Lists the visible items in a fixed order, the New item before its alternative, so the result
  // tells which of the two carries which title and shortcut.
  const auto visibleItems = [&] {
    QStringList out;
    for (QAction* item : {app.newItem(), app.altNewItem()})
      if (item->isVisible()) out << item->text() + " " + item->shortcut().toString();
    return out;
  };
  EXPECT_EQ(visibleItems(), QStringList{"New Note Ctrl+N"}) << "before the browser reports a tab";
  // Each row starts from the state the previous one left, so the order matters. The text "1"
  // follows tab 0: had it been read as a number, the two task items would appear instead of "New
  // Note". Numbers other than 0 and 1, even -1, hide both items.
  const struct {
    std::any tab;
    QStringList items;
  } rows[] = {
      {1, {"New Task List Ctrl+Shift+N", "New Task Ctrl+N"}},
      {0, {"New Note Ctrl+N"}},
      {2, {}},
      {0, {"New Note Ctrl+N"}},
      {2, {}},
      {1, {"New Task List Ctrl+Shift+N", "New Task Ctrl+N"}},
      {3, {}},
      {0, {"New Note Ctrl+N"}},
      {QStringLiteral("1"), {"New Note Ctrl+N"}},  // not a number: nothing changes
      {std::any{}, {"New Note Ctrl+N"}},
      {-1, {}},
      {0, {"New Note Ctrl+N"}},
  };
  int line = 0;
  for (const auto& row : rows) {
    h.center.post(QLatin1String(BrowserViewController::Notifications::SelectedTabChanged), row.tab);
    EXPECT_EQ(visibleItems(), row.items) << "row " << ++line;
  }

  // The browser's own segments.
  h.center.post(QStringLiteral("ShowNoteBrowser"));
  ASSERT_TRUE(app.browserWindowController());
  SegmentedControl& segments = *app.browserWindowController()->browserViewController().segControl();
  // Real clicks make the browser report its tab itself. Segment 1 comes first because the menu
  // already shows the note item, and a click on segment 0 would change nothing visible.
  QTest::mouseClick(segments.segment(1), Qt::LeftButton);
  EXPECT_EQ(visibleItems(), QStringList({"New Task List Ctrl+Shift+N", "New Task Ctrl+N"}));
  QTest::mouseClick(segments.segment(2), Qt::LeftButton);
  EXPECT_EQ(visibleItems(), QStringList{});
  QTest::mouseClick(segments.segment(0), Qt::LeftButton);
  EXPECT_EQ(visibleItems(), QStringList{"New Note Ctrl+N"});
}

TEST_F(AppDelegateTest, TheNewItemsPostTheRequestOfTheirTab) {
  AppDelegate& app = launch();
  // Records the names of these three requests in the order they are posted.
  test::RecordingObserver posts(h.center, {"CreateNote", "CreateTaskList", "CreateTask"});
  app.newItem()->trigger();
  h.center.post(QStringLiteral("SelectedTabChanged"), 1);
  // On tab 1 the same New item asks for a task list and the alternative asks for a task. Back on
  // tab 0 it asks for a note again.
  app.newItem()->trigger();
  app.altNewItem()->trigger();
  h.center.post(QStringLiteral("SelectedTabChanged"), 0);
  app.newItem()->trigger();
  EXPECT_EQ(posts.names(), QStringList({"CreateNote", "CreateTaskList", "CreateTask", "CreateNote"}));

  // From the keyboard in the browser window: Ctrl+N is the note, then the task; with Shift the list.
  posts.clear();
  h.center.post(QStringLiteral("ShowNoteBrowser"));
  QMainWindow* browser = browserWindow();
  ASSERT_TRUE(browser);
  browser->activateWindow();
  // Without an active window the shortcuts may not fire. Skipping leaves out the keyboard half
  // only; the expectations above have already run.
  if (!QTest::qWaitForWindowActive(browser)) GTEST_SKIP() << "the offscreen platform gave the browser no focus";
  QTest::keyClick(browser, Qt::Key_N, Qt::ControlModifier);
  h.center.post(QStringLiteral("SelectedTabChanged"), 1);
  QTest::keyClick(browser, Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(browser, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  // Tab 2 hides both items, so the last Ctrl+N adds nothing: four key presses leave three
  // requests.
  h.center.post(QStringLiteral("SelectedTabChanged"), 2);
  QTest::keyClick(browser, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(posts.names(), QStringList({"CreateNote", "CreateTask", "CreateTaskList"})) << "hidden items take no keys";
}

TEST_F(AppDelegateTest, TheWelcomeItemAddsTheWelcomeDataAgainAndSupportOpensTheSupportPage) {
  AppDelegate& app = launch();
  steps.clear();
  // The launch has already set both welcome flags, yet each trigger runs both steps again. The
  // flags hold back the start-up only, not the menu item.
  app.createHelpDocsItem()->trigger();
  app.createHelpDocsItem()->trigger();
  EXPECT_EQ(steps, QStringList({"welcome note", "welcome tasks", "welcome note", "welcome tasks"}));
  app.supportMenuItem()->trigger();
  // The harness's desktop was passed as the workspace service and lists what it was asked to open.
  EXPECT_EQ(h.desktop.opened, QStringList{URLProvider::supportURL().toString()});
}

TEST_F(AppDelegateTest, ALaterLaunchSkipsWhatIsDoneAndTriesTheBrowserDataEveryTime) {
  launch();
  delegate.reset();
  browserDataOpens = true;
  scriptsInstalled = true;
  // Set between the launches, because the note window takes its attachment when it is made.
  h.preferences.setAttached(false);
  launch();
  // The flags drop the older edition, the URL notes and both welcome steps, and HasBeenLaunched
  // drops the splash. The scripts are asked about but not installed, since the answer is now yes.
  EXPECT_EQ(steps, QStringList({"box font", "stale temporaries", "browser data?", "browser data", "scripts?", "note window"}));
  EXPECT_FALSE(window->attached());  // free-standing from the start, without the arrow
  // The window has not been shown, so isVisible would be false for any child. isVisibleTo tells
  // whether the arrow would appear once the window does.
  EXPECT_FALSE(delegate->quilletWindowController()->contentView().popOverArrowView()->isVisibleTo(window.get()));
}

TEST_F(AppDelegateTest, AStorageFolderThatCannotBeMadeLeavesTheProgramRunningWithoutCrashReports) {
  const QString storage = URLProvider::appStorageURL().toLocalFile();
  QDir(storage).removeRecursively();
  // A plain file takes the folder's path, so making the folder fails whatever rights the user has.
  test::writeFile(storage, "not a folder");  // even the superuser cannot make a folder here
  test::LogCapture log;
  launch();
  // The reporter object is still there but not running, and the start-up goes on to the note
  // window and the launch flag.
  EXPECT_FALSE(delegate->crashReporter()->isRunning());
  EXPECT_TRUE(log.contains("running without crash reports"));
  EXPECT_TRUE(delegate->quilletWindowController());
  EXPECT_TRUE(h.defaults.boolForKey(QLatin1String(Keys::HasBeenLaunched)));
  // Takes the plain file away again so that it does not outlast this test.
  QFile::remove(storage);
}

TEST_F(AppDelegateTest, ASecondStartBringsTheNoteWindowForward) {
  launch();
  // Attached after the launch, so it hears only what the second start posts.
  test::RecordingObserver posts(h.center, {"FirstResponderRequest"});
  delegate->handleSecondStart();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(posts.names(), QStringList{"FirstResponderRequest"});
  delegate->handleSecondStart();  // already open: it stays open
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, TheStartUpPublishesTheDockMenu) {
  DockMenuController dock(h.makeMenu());
  // In place before start-up, which is when the delegate looks for the dock menu. The other tests
  // launch without the publishing service.
  ScopedShared<DockMenuController> sharedDock{dock};
  AppDelegate::Services services = recordingServices();
  QMenu* published = nullptr;
  services.publishDockMenu = [&](QMenu& menu) {
    steps << "dock menu";
    published = &menu;
  };
  // Built by hand instead of through launch(), which would use the unchanged services.
  delegate = std::make_unique<AppDelegate>(std::move(services), h.center);
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(steps.last(), "dock menu");
  EXPECT_EQ(published, &dock.menu());
  EXPECT_EQ(&delegate->applicationDockMenu(), &dock.menu()) << "the same menu on every request";
}

TEST_F(AppDelegateTest, TheApplicationsServicesMakeTheScriptBrowser) {
  // The standard services build the real script browser, which needs a script manager and a source
  // for the front application. The fixture shares neither, so this test does.
  ScopedShared<ScriptManager> sharedScripts{h.scripts};
  ScopedShared<FrontmostAppSource> sharedFront{h.workspace};
  const auto made = AppDelegate::standardServices().makeWindowController(QLatin1String(Names::ScriptBrowser));
  auto* browser = dynamic_cast<ScriptBrowserWindowController*>(made.get());
  ASSERT_TRUE(browser);
  made->showWindow();
  EXPECT_TRUE(browser->window()->isVisible());
  EXPECT_EQ(browser->window()->windowTitle(), QStringLiteral("Script Browser"));
}

}  // namespace
}  // namespace quillet
