#include "shell/AppDelegate.h"

#include "context/ContextObserver.h"
#include "context/ScriptManager.h"
#include "notewindow/PendingNoteTexts.h"
#include "notewindow/QuilletController.h"
#include "notewindow/QuilletView.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/QuilletWindowController.h"
#include "notewindow/ThemeManager.h"
#include "platform/crash/CrashReporter.h"
#include "platform/dbusmenu/LauncherEntry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/text/BoxFont.h"
#include "shell/DockMenuController.h"
#include "shell/StatusItemController.h"
#include "store/PreferencesManager.h"
#include "store/NoteManager.h"
#include "store/QuilletBrowserDataMigrator.h"
#include "store/QuilletManager.h"
#include "store/RTFFileManager.h"
#include "store/TaskListManager.h"
#include "store/TorvanDataMigrator.h"
#include "store/URLNoteFileMigrator.h"
#include "store/URLProvider.h"

namespace quillet {

namespace {

// The splash and about window is not part of this build: said in the log, nothing else done.
void noSplashWindow() { QLOG_INFO("the splash window is not part of this build"); }

}  // namespace

AppDelegate::Services AppDelegate::standardServices() {
  Services s;
  s.registerBoxFont = [] {
    if (!BoxFont::registerFont()) QLOG_ERROR("the task-box font could not be registered; boxes show as plain glyphs");
  };
  s.removeStaleTemporaries = [] { RTFFileManager::removeStaleTemporaries(); };
  s.migrateTorvanData = [] { TorvanDataMigrator::shared().migrate(); };
  s.canMigrateBrowserData = [] { return QuilletBrowserDataMigrator::shared().canMigrate(); };
  s.migrateBrowserData = [] { QuilletBrowserDataMigrator::shared().migrate(); };
  s.convertURLNoteFiles = [] { URLNoteFileMigrator::convertURLNoteFiles(); };
  s.hasInstalledScripts = [] { return ScriptManager::shared().installer().hasInstalledScripts(); };
  s.installBundledScripts = [] { ScriptManager::shared().installer().installBundledScripts(); };
  s.makeNoteWindow = [] {
    // The window lives as long as the process, like its controller.
    auto* window = new QuilletWindow();
    QuilletWindowController::Collaborators c;
    c.makeNoteController = [] { return QuilletController::makeForNoteWindow(NotificationCenter::defaultCenter()); };
    c.content.noteViewFactory = [](QWidget* parent) {
      return QuilletView::makeNoteViewParts(NotificationCenter::defaultCenter(), parent);
    };
    return std::make_unique<QuilletWindowController>(*window, std::move(c));
  };
  s.presentSplashScreen = noSplashWindow;
  s.createWelcomeNote = [] { NoteManager::shared().createWelcomeNote(); };
  s.createWelcomeTaskList = [] { TaskListManager::shared().createWelcomeTaskList(); };
  s.serveRequest = [](const QString& request) { QLOG_INFO("{}: this window is not part of this build", request); };
  s.savePendingNotes = [] { return PendingNoteTexts::shared().retryAll(); };
  s.publishDockMenu = [](QMenu& dockMenu) {
    // Lives as long as the process, like the menu it shows; without a bus it logs and the program carries on.
    auto* entry = new LauncherEntry(QLatin1String(DockMenuController::kDesktopFileName),
                                    QLatin1String(DockMenuController::kLauncherEntryPath));
    entry->setQuicklist(dockMenu);
  };
  return s;
}

AppDelegate::AppDelegate() : AppDelegate(standardServices(), NotificationCenter::defaultCenter()) {}

AppDelegate::AppDelegate(Services services, NotificationCenter& center)
    : services_(std::move(services)),
      center_(center),
      statusItemController_(StatusItemController::shared()),
      preferencesManager_(PreferencesManager::shared()),
      themeManager_(ThemeManager::shared()),
      notesManager_(QuilletManager::shared()),
      contextObserver_(ContextObserver::shared()) {}

AppDelegate::~AppDelegate() {
  center_.removeObserver(this);
  if (crashReporter_) crashReporter_->stop();
}

bool AppDelegate::flag(const char* key) const { return preferencesManager_.defaults().boolForKey(QLatin1String(key)); }

void AppDelegate::applicationDidFinishLaunching() {
  setupCrashReporter();
  finishLaunching();
}

void AppDelegate::setupCrashReporter() {
  // Reports stay in the storage folder; nothing is sent anywhere.
  crashReporter_ = std::make_unique<CrashReporter>(URLProvider::appStorageURL().toLocalFile());
  if (!crashReporter_->start()) QLOG_ERROR("running without crash reports");
  for (const QString& report : crashReporter_->earlierReports()) QLOG_INFO("an earlier run crashed: {}", report);
}

void AppDelegate::finishLaunching() {
  Logger::addSystemLogDestination();
  services_.registerBoxFont();
  services_.removeStaleTemporaries();
  migrateOldData();
  if (!flag(DefaultsKeys::HasConvertedURLNotes)) services_.convertURLNoteFiles();
  if (!services_.hasInstalledScripts()) services_.installBundledScripts();

  quilletWindowController_ = services_.makeNoteWindow();
  if (quilletWindowController_) quilletWindowController_->noteWindow().setAttached(preferencesManager_.attached());

  registerForNotifications();
  if (!flag(DefaultsKeys::HasBeenLaunched)) {
    services_.presentSplashScreen();
    preferencesManager_.defaults().setBool(QLatin1String(DefaultsKeys::HasBeenLaunched), true);
    if (!preferencesManager_.defaults().synchronize()) QLOG_ERROR("cannot store that Quillet has been launched");
  }
  if (!flag(DefaultsKeys::hasCreatedWelcomeNote)) services_.createWelcomeNote();
  if (!flag(DefaultsKeys::hasCreatedWelcomeTasks)) services_.createWelcomeTaskList();
  // Docks read the menu when the user opens it, so it is published from the start.
  if (services_.publishDockMenu) services_.publishDockMenu(applicationDockMenu());
}

void AppDelegate::migrateOldData() {
  if (!flag(DefaultsKeys::HasMigratedTorvanData)) services_.migrateTorvanData();
  if (services_.canMigrateBrowserData()) services_.migrateBrowserData();
}

void AppDelegate::registerForNotifications() {
  for (const char* name : {Notifications::ShowNoteBrowser, Notifications::ShowScriptBrowser,
                           Notifications::ShowPreferences, Notifications::ShowAbout, Notifications::ShowBadgeDoctor,
                           PreferencesManager::ShortcutNotifications::ShowHideBrowserShortcutFired,
                           kSelectedTabChanged}) {
    const QString request = QLatin1String(name);
    center_.addObserver(request, this, [this, request](const Notification&) { services_.serveRequest(request); });
  }
}

void AppDelegate::applicationWillTerminate() {
  center_.removeObserver(this);
  if (services_.savePendingNotes && !services_.savePendingNotes())
    QLOG_ERROR("quitting with note text that could not be saved; it is lost");
}

void AppDelegate::handleSecondStart() {
  if (!quilletWindowController_) return;
  if (quilletWindowController_->noteWindow().isVisible()) {
    quilletWindowController_->showWindow();  // already open: only to the front
    return;
  }
  quilletWindowController_->handleShowHide();
}

QMenu& AppDelegate::applicationDockMenu() { return DockMenuController::shared().menu(); }

}  // namespace quillet
