#include "shell/AppDelegate.h"

#include <QAction>
#include <QMenu>

#include "browser/BrowserViewController.h"
#include "browser/BrowserWindowController.h"
#include "browser/NotesTableViewController.h"
#include "browser/TaskListTableViewController.h"
#include "browser/TasksTableViewController.h"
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
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/text/BoxFont.h"
#include "platform/workspace/Workspace.h"
#include "scriptbrowser/ScriptBrowserWindowController.h"
#include "shell/BadgeDoctorWindowController.h"
#include "shell/DockMenuController.h"
#include "shell/PreferencesWindowController.h"
#include "shell/QuitGuard.h"
#include "shell/SocialController.h"
#include "shell/SplashWindowController.h"
#include "shell/StatusItemController.h"
#include "store/NoteManager.h"
#include "store/PreferencesManager.h"
#include "store/QuilletBrowserDataMigrator.h"
#include "store/QuilletManager.h"
#include "store/RTFFileManager.h"
#include "store/TaskListManager.h"
#include "store/TorvanDataMigrator.h"
#include "store/URLNoteFileMigrator.h"
#include "store/URLProvider.h"
#include "widgets/ShellWindowController.h"

namespace quillet {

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
    QuilletWindow::Collaborators placement;
    placement.statusItemFrame = [] { return StatusItemController::shared().anchorRect(); };
    auto* window = new QuilletWindow(std::move(placement));
    QuilletWindowController::Collaborators c;
    c.makeNoteController = [] {
      return QuilletController::makeForNoteWindow(NotificationCenter::defaultCenter(),
                                                  std::make_unique<SettingsMenuController>());
    };
    c.content.noteViewFactory = [](QWidget* parent) {
      return QuilletView::makeNoteViewParts(NotificationCenter::defaultCenter(), parent);
    };
    return std::make_unique<QuilletWindowController>(*window, std::move(c));
  };
  s.createWelcomeNote = [] { NoteManager::shared().createWelcomeNote(); };
  s.createWelcomeTaskList = [] { TaskListManager::shared().createWelcomeTaskList(); };
  s.makeBrowser = [] { return std::make_unique<BrowserWindowController>(); };
  s.makeWindowController = [](const QString& name) -> std::unique_ptr<ShellWindowController> {
    if (name == QLatin1String(WindowNames::Preferences)) return std::make_unique<PreferencesWindowController>();
    if (name == QLatin1String(WindowNames::Splash)) return std::make_unique<SplashWindowController>();
    if (name == QLatin1String(WindowNames::BadgeDoctor)) return std::make_unique<BadgeDoctorWindowController>();
    if (name == QLatin1String(WindowNames::ScriptBrowser)) {
      // A runner of its own, set up as the retrievals' is, so that a trial run is a retrieval.
      static ProcessScriptRunner runner(ProcessScriptRunner::runnerFromDefaults(PreferencesManager::shared().defaults()));
      return std::make_unique<ScriptBrowserWindowController>(NotificationCenter::defaultCenter(), ScriptManager::shared(),
                                                             runner, FrontmostAppSource::shared(), runner.runnerPath());
    }
    QLOG_ERROR("there is no window named {}", name);
    return nullptr;
  };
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
      contextObserver_(ContextObserver::shared()) {
  // From here on the workspace is set, and showSupport() uses it without a test.
  if (!services_.workspace) services_.workspace = &Workspace::shared();
  buildMainMenu();
  // The check captures this, so the destructor has to take it back before the object goes.
  QuitGuard::setWindowsCheck([this] { return windowsMayQuit(); });
}

AppDelegate::~AppDelegate() {
  QuitGuard::setWindowsCheck(nullptr);
  center_.removeObserver(this);
  // The splash controller is an observer in its own right, so removing this object does not cover
  // it. It has to be removed while its address is still valid, before the member is destroyed.
  if (splashWindowController_) center_.removeObserver(splashWindowController_.get());
  if (crashReporter_) crashReporter_->stop();
}

bool AppDelegate::flag(const char* key) const { return preferencesManager_.defaults().boolForKey(QLatin1String(key)); }

// Crash reporting comes first, so that it already covers the migrations in finishLaunching().
void AppDelegate::applicationDidFinishLaunching() {
  setupCrashReporter();
  finishLaunching();
}

void AppDelegate::setupCrashReporter() {
  // Reports stay in the storage folder; nothing is sent anywhere.
  crashReporter_ = std::make_unique<CrashReporter>(URLProvider::appStorageURL().toLocalFile());
  // A reporter that does not start is no reason to stop; the launch goes on, and earlier reports
  // are still listed.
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
  if (quilletWindowController_) quilletWindowController_->restorePlacement();

  registerForNotifications();
  if (!flag(DefaultsKeys::HasBeenLaunched)) {
    presentSplashScreen();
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
  // Asked after the Torvan step, so the answer takes in whatever that step has left behind.
  if (services_.canMigrateBrowserData()) services_.migrateBrowserData();
}

void AppDelegate::registerForNotifications() {
  const std::pair<const char*, Action> requests[] = {
      {Notifications::ShowNoteBrowser, &AppDelegate::showNoteBrowser},
      {Notifications::ShowScriptBrowser, &AppDelegate::showScriptBrowser},
      {Notifications::ShowPreferences, &AppDelegate::showPreferences},
      {Notifications::ShowAbout, &AppDelegate::showAbout},
      {Notifications::ShowBadgeDoctor, &AppDelegate::showBadgeDoctor},
      {PreferencesManager::ShortcutNotifications::ShowHideBrowserShortcutFired, &AppDelegate::toggleBrowserVisibility},
  };
  // The lambda keeps its own copy of the action, because the table is gone when this method
  // returns. The observers are registered under this object, so a single removeObserver(this)
  // drops them together.
  for (const auto& [name, action] : requests)
    center_.addObserver(QLatin1String(name), this, [this, action = action](const Notification&) { (this->*action)(); });
  center_.addObserver(QLatin1String(BrowserViewController::Notifications::SelectedTabChanged), this,
                      [this](const Notification& n) { handleSelectedTabChanged(n); });
}

void AppDelegate::applicationWillTerminate() {
  // Stops listening before the last save, so that a notification posted during it opens no window.
  center_.removeObserver(this);
  if (services_.savePendingNotes && !services_.savePendingNotes())
    QLOG_ERROR("quitting with note text that could not be saved; it is lost");
}

// Starting the program again should bring the note window up, so one that is already visible must
// not go through the show/hide path. Before the note window exists the request is dropped.
void AppDelegate::handleSecondStart() {
  if (!quilletWindowController_) return;
  if (quilletWindowController_->noteWindow().isVisible()) {
    quilletWindowController_->showWindow();  // already open: only to the front
    return;
  }
  quilletWindowController_->handleShowHide();
}

// Windows

void AppDelegate::showNamedWindow(std::unique_ptr<ShellWindowController>& field, const char* name) {
  // The window is made on the first request and kept in the caller's field, so later requests show
  // the same one. If the factory gives null, the field stays empty and the next request tries
  // again.
  if (!field && services_.makeWindowController) field = services_.makeWindowController(QLatin1String(name));
  if (field) field->showWindow();
}

// Stops at the first window that refuses, so those after it are not asked. A window that was never
// opened has an empty field and does not hold up quitting.
bool AppDelegate::windowsMayQuit() {
  for (const auto* field : {&scriptBrowserWindowController_, &preferencesWindowController_,
                            &badgeDoctorWindowController_, &splashWindowController_})
    if (*field && !(*field)->mayQuit()) return false;
  return true;
}

void AppDelegate::showPreferences() { showNamedWindow(preferencesWindowController_, WindowNames::Preferences); }

void AppDelegate::showBadgeDoctor() { showNamedWindow(badgeDoctorWindowController_, WindowNames::BadgeDoctor); }

void AppDelegate::showScriptBrowser() {
  showNamedWindow(scriptBrowserWindowController_, WindowNames::ScriptBrowser);
  // The note window makes way only if it is attached; hideWindow() checks that.
  hideWindow();
}

void AppDelegate::presentSplashScreen() {
  // Does not go through showNamedWindow(), because the listener has to be registered between
  // making the window and showing it.
  if (!splashWindowController_ && services_.makeWindowController)
    splashWindowController_ = services_.makeWindowController(QLatin1String(WindowNames::Splash));
  ShellWindowController* splash = splashWindowController_.get();
  if (!splash) return;
  QLOG_INFO("");
  // The splash window stops listening when it goes; until then a click in another application
  // dismisses it. Its own showWindow() only shows it, so it is registered once.
  SplashWindowController::listenForOutsideClicks(center_, *splash);
  splash->showWindow();
}

void AppDelegate::createBrowserIfNeeded() {
  if (browserWindowController_ || !services_.makeBrowser) return;
  browserWindowController_ = services_.makeBrowser();
  // The menus remain owned here; the browser gets plain pointers to them.
  if (browserWindowController_) browserWindowController_->setMainMenu({fileMenu_.get(), helpMenu_.get()});
}

void AppDelegate::showNoteBrowser() {
  createBrowserIfNeeded();
  if (browserWindowController_) browserWindowController_->showWindow();
  hideWindow();
}

// Closing keeps the controller, so the next call shows the same browser again. The note window is
// hidden only on the way to showing the browser, not when it closes.
void AppDelegate::toggleBrowserVisibility() {
  createBrowserIfNeeded();
  if (!browserWindowController_ || !browserWindowController_->window()) return;
  if (browserWindowController_->window()->isVisible()) {
    browserWindowController_->close();
    return;
  }
  browserWindowController_->showWindow();
  hideWindow();
}

void AppDelegate::hideWindow() {
  if (!quilletWindowController_) return;
  const QuilletWindow& window = quilletWindowController_->noteWindow();
  // The visibility test is needed because the call is a toggle: on a hidden window it would bring
  // the window up. A detached note window stays where it is.
  if (window.isVisible() && window.attached()) quilletWindowController_->toggleWindowVisibility();
}

// Main menu

void AppDelegate::buildMainMenu() {
  fileMenu_ = std::make_unique<QMenu>(QStringLiteral("&File"));
  newItem_ = fileMenu_->addAction(QString());
  altNewItem_ = fileMenu_->addAction(QString());
  for (QAction* item : {newItem_.data(), altNewItem_.data()}) {
    // Connected once, with the action looked up at the moment of the click. That lets configure()
    // give the item a new role without reconnecting it, and an item that has no role yet does
    // nothing.
    QObject::connect(item, &QAction::triggered, fileMenu_.get(), [this, item] {
      const auto found = itemActions_.find(item);
      if (found != itemActions_.end()) (this->*found->second)();
    });
  }
  // Until the browser reports its tab: the items of the Notes tab, which it shows first.
  configureNewForNotes();
  // It has no title or action until the Tasks tab is reported.
  altNewItem_->setVisible(false);
  fileMenu_->addSeparator();
  createHelpDocsItem_ = fileMenu_->addAction(QStringLiteral("Add the Welcome Note and Task List"));
  QObject::connect(createHelpDocsItem_, &QAction::triggered, fileMenu_.get(), [this] { createHelpDocs(); });

  helpMenu_ = std::make_unique<QMenu>(QStringLiteral("&Help"));
  setSupportMenuItem(helpMenu_->addAction(QStringLiteral("Quillet Support")));
}

// helpMenu_ must exist before this is called, as it is the connection's context and ends the
// connection when it is destroyed.
void AppDelegate::setSupportMenuItem(QAction* item) {
  supportMenuItem_ = item;
  if (item) QObject::connect(item, &QAction::triggered, helpMenu_.get(), [this] { showSupport(); });
}

void AppDelegate::configure(QAction* item, const char* title, Action action, const QKeySequence& key) {
  if (!item) return;
  item->setText(QLatin1String(title));
  // Replaces the item's earlier action, so that title, action and shortcut change together.
  itemActions_[item] = action;
  item->setShortcut(key);
}

void AppDelegate::configureNewForNotes() {
  configure(newItem_, "New Note", &AppDelegate::addNote, QKeySequence(Qt::CTRL | Qt::Key_N));
}

void AppDelegate::configureNewForTaskLists() {
  configure(newItem_, "New Task List", &AppDelegate::addTaskList, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
}

void AppDelegate::configureNewForTasks() {
  // Ctrl+N moves to this item on the Tasks tab, where the first item answers to Shift+Ctrl+N
  // instead. On the Notes tab the first item has Ctrl+N.
  configure(altNewItem_, "New Task", &AppDelegate::addTask, QKeySequence(Qt::CTRL | Qt::Key_N));
}

void AppDelegate::configureNewForQuillets() { hideNewMenu(); }

void AppDelegate::configureNewForNothing() { hideNewMenu(); }

void AppDelegate::unhideNewMenu() {
  for (QAction* item : {newItem_.data(), altNewItem_.data()})
    if (item) item->setVisible(true);
}

// Hidden items keep their title, action and shortcut, but Qt does not trigger a hidden action by
// its shortcut.
void AppDelegate::hideNewMenu() {
  for (QAction* item : {newItem_.data(), altNewItem_.data()})
    if (item) item->setVisible(false);
}

void AppDelegate::handleSelectedTabChanged(const Notification& notification) {
  const int* tab = notification.objectAs<int>();
  // A notification that yields no tab number leaves the items as they are.
  if (!tab) return;
  switch (*tab) {
    case BrowserViewController::NotesTab:
      // The second item may still hold Ctrl+N from the Tasks tab. Hiding it before the first item
      // takes that shortcut back keeps the two from competing for it.
      if (altNewItem_) altNewItem_->setVisible(false);
      if (newItem_) newItem_->setVisible(true);
      configureNewForNotes();
      break;
    case BrowserViewController::TasksTab:
      unhideNewMenu();
      configureNewForTaskLists();
      configureNewForTasks();
      break;
    case BrowserViewController::QuilletsTab:
      if (altNewItem_) altNewItem_->setVisible(false);
      configureNewForQuillets();
      break;
    // A tab number not listed above offers nothing to create, so both items disappear.
    default: configureNewForNothing(); break;
  }
}

// The browser's tables serve these.
void AppDelegate::addNote() { center_.post(QLatin1String(NotesTableViewController::Notifications::CreateNote)); }

// Goes out as a notification, so nothing here depends on whether a table exists to take it up.
void AppDelegate::addTaskList() {
  center_.post(QLatin1String(TaskListTableViewController::Notifications::CreateTaskList));
}

void AppDelegate::addTask() { center_.post(QLatin1String(TasksTableViewController::Notifications::CreateTask)); }

// Unlike finishLaunching(), this does not look at the welcome flags, so the user can ask for the
// two again after the first run.
void AppDelegate::createHelpDocs() {
  // The welcome note keeps to its one record when its file is there already.
  services_.createWelcomeNote();
  services_.createWelcomeTaskList();
}

void AppDelegate::showSupport() { SocialController::support(*services_.workspace); }

// The menu that finishLaunching() publishes is this shared one, not a copy, so changes to it are
// made in the published menu itself.
QMenu& AppDelegate::applicationDockMenu() { return DockMenuController::shared().menu(); }

}  // namespace quillet
