#include "shell/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "notewindow/PopoverArrowView.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/QuilletWindowController.h"
#include "platform/crash/CrashReporter.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "shell/DockMenuController.h"
#include "shell/ShellHarness.h"
#include "shell/StatusItemController.h"
#include "store/QuilletManager.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

using Keys = AppDelegate::DefaultsKeys;

// The delegate over the harness's services; each start-up step only writes its name down (and sets
// the flag its real component would set).
class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegate::Services recordingServices() {
    AppDelegate::Services s;
    const auto step = [this](QString name, const char* setsFlag = nullptr) {
      return [this, name, setsFlag] {
        steps << name;
        if (setsFlag) h.defaults.setBool(QLatin1String(setsFlag), true);
      };
    };
    s.registerBoxFont = step("box font");
    s.removeStaleTemporaries = step("stale temporaries");
    s.migrateTorvanData = step("older edition", Keys::HasMigratedTorvanData);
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
      steps << (delegate && delegate->crashReporter() ? "note window" : "note window before the crash reporter");
      window = std::make_unique<QuilletWindow>(
          QuilletWindow::Collaborators{&h.preferences, &h.defaults, [] { return QRectF(1000, 0, 22, 22); }, {}});
      QuilletWindowController::Collaborators c;
      c.preferences = &h.preferences;
      c.center = &h.center;
      c.defaults = &h.defaults;
      c.currentContext = [this] { return h.observer.currentContext(); };
      c.hasNoteFor = [](const QString&, const QString&) { return false; };
      c.content.themeManager = &h.themes;
      return std::make_unique<QuilletWindowController>(*window, std::move(c));
    };
    s.presentSplashScreen = step("splash");
    s.createWelcomeNote = step("welcome note", Keys::hasCreatedWelcomeNote);
    s.createWelcomeTaskList = step("welcome tasks", Keys::hasCreatedWelcomeTasks);
    s.serveRequest = [this](const QString& request) { requests << request; };
    s.savePendingNotes = [this] {
      steps << "save pending notes";
      return true;
    };
    return s;
  }
  AppDelegate& launch() {
    steps.clear();
    delegate = std::make_unique<AppDelegate>(recordingServices(), h.center);
    delegate->applicationDidFinishLaunching();
    return *delegate;
  }

  test::ShellHarness h;
  UserDefaults groupDefaults{QStringLiteral("group.test"), h.dir.filePath("group")};
  FakeDistributedCenter distributed;
  QuilletManager quillets{{&groupDefaults, &distributed, &h.center, &h.registry, {}, nullptr, nullptr}};
  std::unique_ptr<StatusItemController> statusItem =
      std::make_unique<StatusItemController>(h.makeMenu(), std::make_unique<FakeStatusItem>(), h.center);
  ScopedShared<StatusItemController> sharedStatusItem{*statusItem};
  ScopedShared<PreferencesManager> sharedPreferences{h.preferences};
  ScopedShared<ThemeManager> sharedThemes{h.themes};
  ScopedShared<QuilletManager> sharedQuillets{quillets};
  ScopedShared<ContextObserver> sharedObserver{h.observer};

  QStringList steps;
  QStringList requests;
  bool browserDataOpens = false;
  bool scriptsInstalled = false;
  std::unique_ptr<QuilletWindow> window;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, AFirstLaunchRunsEveryStepInOrderAndSetsEveryFlag) {
  AppDelegate& app = launch();
  EXPECT_EQ(&app.statusItemController(), statusItem.get());
  EXPECT_EQ(&app.notesManager(), &quillets);
  EXPECT_EQ(&app.contextObserver(), &h.observer);
  EXPECT_EQ(steps, QStringList({"box font", "stale temporaries", "older edition", "browser data?", "URL notes", "scripts?",
                                "install scripts", "note window", "splash", "welcome note", "welcome tasks"}));
  for (const char* key : {Keys::HasBeenLaunched, Keys::HasMigratedTorvanData, Keys::HasConvertedURLNotes,
                          Keys::hasCreatedWelcomeNote, Keys::hasCreatedWelcomeTasks}) {
    EXPECT_TRUE(h.defaults.boolForKey(QLatin1String(key))) << key;
  }
  ASSERT_TRUE(app.crashReporter());
  EXPECT_TRUE(app.crashReporter()->isRunning());
  ASSERT_TRUE(app.quilletWindowController());
  EXPECT_TRUE(window->attached());
  EXPECT_FALSE(window->isVisible());  // the controller's rules show it, not the start-up

  for (const char* request : {"ShowNoteBrowser", "ShowScriptBrowser", "ShowPreferences", "ShowAbout",
                              "ShowBadgeDoctor", "ShowHideBrowserShortcutFired", "SelectedTabChanged"}) {
    h.center.post(QLatin1String(request));
  }
  EXPECT_EQ(requests, QStringList({"ShowNoteBrowser", "ShowScriptBrowser", "ShowPreferences", "ShowAbout",
                                   "ShowBadgeDoctor", "ShowHideBrowserShortcutFired", "SelectedTabChanged"}));
  steps.clear();
  app.applicationWillTerminate();
  EXPECT_EQ(steps, QStringList{"save pending notes"}) << "quitting tries the unsaved notes once more";
  requests.clear();
  h.center.post(QStringLiteral("ShowAbout"));
  EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AppDelegateTest, ALaterLaunchSkipsWhatIsDoneAndTriesTheBrowserDataEveryTime) {
  launch();
  delegate.reset();
  browserDataOpens = true;
  scriptsInstalled = true;
  h.preferences.setAttached(false);
  launch();
  EXPECT_EQ(steps, QStringList({"box font", "stale temporaries", "browser data?", "browser data", "scripts?", "note window"}));
  EXPECT_FALSE(window->attached());  // free-standing from the start, without the arrow
  EXPECT_FALSE(delegate->quilletWindowController()->contentView().popOverArrowView()->isVisibleTo(window.get()));
}

TEST_F(AppDelegateTest, AStorageFolderThatCannotBeMadeLeavesTheProgramRunningWithoutCrashReports) {
  const QString storage = URLProvider::appStorageURL().toLocalFile();
  QDir(storage).removeRecursively();
  test::writeFile(storage, "not a folder");  // even the superuser cannot make a folder here
  test::LogCapture log;
  launch();
  EXPECT_FALSE(delegate->crashReporter()->isRunning());
  EXPECT_TRUE(log.contains("running without crash reports"));
  EXPECT_TRUE(delegate->quilletWindowController());
  EXPECT_TRUE(h.defaults.boolForKey(QLatin1String(Keys::HasBeenLaunched)));
  QFile::remove(storage);
}

TEST_F(AppDelegateTest, ASecondStartBringsTheNoteWindowForward) {
  launch();
  test::RecordingObserver posts(h.center, {"FirstResponderRequest"});
  delegate->handleSecondStart();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(posts.names(), QStringList{"FirstResponderRequest"});
  delegate->handleSecondStart();  // already open: it stays open
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, TheStartUpPublishesTheDockMenu) {
  DockMenuController dock(h.makeMenu());
  ScopedShared<DockMenuController> sharedDock{dock};
  AppDelegate::Services services = recordingServices();
  QMenu* published = nullptr;
  services.publishDockMenu = [&](QMenu& menu) {
    steps << "dock menu";
    published = &menu;
  };
  delegate = std::make_unique<AppDelegate>(std::move(services), h.center);
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(steps.last(), "dock menu");
  EXPECT_EQ(published, &dock.menu());
  EXPECT_EQ(&delegate->applicationDockMenu(), &dock.menu()) << "the same menu on every request";
}

}  // namespace
}  // namespace quillet
