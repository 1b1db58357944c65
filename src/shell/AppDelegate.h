// Floor shell/ (the top): the application - start-up, the status item, menus, preferences and the
// small windows; main.cpp lives here. It may include every floor; nothing includes it.
#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "shell/SettingsMenuController.h"

class QAction;
class QMenu;

namespace quillet {

class BrowserWindowController;
class ContextObserver;
class CrashReporter;
class NotificationCenter;
class PreferencesManager;
class QuilletManager;
class QuilletWindowController;
class ShellWindowController;
class StatusItemController;
class ThemeManager;
class UserDefaults;
class Workspace;
struct Notification;

// The application: builds the process-wide services in their order, then, once the event loop is
// about to run, starts the crash reporter and runs the start-up sequence. It owns every window but
// the note window: each is made on its first request and kept, and shown again on the next one.
// The main menu (File and Help) is its own too; it lives in the browser window's menu bar.
class AppDelegate {
 public:
  // The requests the delegate serves, posted by the settings menus.
  using Notifications = SettingsMenuController::Notifications;
  struct DefaultsKeys {
    static constexpr const char* HasBeenLaunched = "HasBeenLaunched";
    static constexpr const char* HasMigratedTorvanData = "HasMigratedTorvanData";
    static constexpr const char* HasConvertedURLNotes = "HasConvertedURLNotes";
    static constexpr const char* hasCreatedWelcomeNote = "hasCreatedWelcomeNote";
    static constexpr const char* hasCreatedWelcomeTasks = "hasCreatedWelcomeTasks";
  };
  // The window controllers made from a class name, as a window resource is named after its class.
  struct WindowNames {
    static constexpr const char* Preferences = "PreferencesWindowController";
    static constexpr const char* BadgeDoctor = "BadgeDoctorWindowController";
    static constexpr const char* ScriptBrowser = "ScriptBrowserWindowController";
    static constexpr const char* Splash = "SplashWindowController";
  };

  // The steps of the start-up that other components carry out. standardServices() gives the
  // application's; tests record the order instead.
  struct Services {
    std::function<void()> registerBoxFont;
    std::function<void()> removeStaleTemporaries;
    std::function<void()> migrateTorvanData;
    std::function<bool()> canMigrateBrowserData;
    std::function<void()> migrateBrowserData;
    std::function<void()> convertURLNoteFiles;
    std::function<bool()> hasInstalledScripts;
    std::function<void()> installBundledScripts;
    std::function<std::unique_ptr<QuilletWindowController>()> makeNoteWindow;
    std::function<void()> createWelcomeNote;
    std::function<void()> createWelcomeTaskList;
    // The browser; null when it cannot be made.
    std::function<std::unique_ptr<BrowserWindowController>()> makeBrowser;
    // A window controller by its name (WindowNames); null when it cannot be made.
    std::function<std::unique_ptr<ShellWindowController>(const QString& name)> makeWindowController;
    // Opens the support page; null is the desktop's.
    Workspace* workspace = nullptr;
    // One last try at the note texts that could not be saved; true when none is left.
    std::function<bool()> savePendingNotes;
    // Shows the Dock menu in the desktop's docks.
    std::function<void(QMenu& dockMenu)> publishDockMenu;
  };
  static Services standardServices();

  // Builds the services in order: status item (with its settings menu, the theme manager and the
  // preferences), the quillet manager, the context observer.
  AppDelegate();
  AppDelegate(Services services, NotificationCenter& center);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  StatusItemController& statusItemController() const { return statusItemController_; }
  PreferencesManager& preferencesManager() const { return preferencesManager_; }
  ThemeManager& themeManager() const { return themeManager_; }
  QuilletManager& notesManager() const { return notesManager_; }
  ContextObserver& contextObserver() const { return contextObserver_; }
  QuilletWindowController* quilletWindowController() const { return quilletWindowController_.get(); }
  BrowserWindowController* browserWindowController() const { return browserWindowController_.get(); }
  ShellWindowController* preferencesWindowController() const { return preferencesWindowController_.get(); }
  ShellWindowController* badgeDoctorWindowController() const { return badgeDoctorWindowController_.get(); }
  ShellWindowController* scriptBrowserWindowController() const { return scriptBrowserWindowController_.get(); }
  ShellWindowController* splashWindowController() const { return splashWindowController_.get(); }
  CrashReporter* crashReporter() const { return crashReporter_.get(); }

  void applicationDidFinishLaunching();
  void setupCrashReporter();
  void finishLaunching();
  void migrateOldData();
  void registerForNotifications();
  void applicationWillTerminate();

  // A later start handed over to this instance: bring the note window forward.
  void handleSecondStart();

  // The windows, on their notifications, menu items and shortcuts.
  // Whether every window the delegate owns lets the application quit (none keeps unsaved work).
  bool windowsMayQuit();
  void showPreferences();
  void showBadgeDoctor();
  void showScriptBrowser();
  void showNoteBrowser();
  void showAbout() { presentSplashScreen(); }
  void presentSplashScreen();
  void toggleBrowserVisibility();
  void createBrowserIfNeeded();
  // The note window hanging under the status item makes way for the browser and the script browser.
  void hideWindow();

  // The main menu.
  QMenu* fileMenu() const { return fileMenu_.get(); }
  QMenu* helpMenu() const { return helpMenu_.get(); }
  QAction* newItem() const { return newItem_; }
  QAction* altNewItem() const { return altNewItem_; }
  QAction* createHelpDocsItem() const { return createHelpDocsItem_; }
  QAction* supportMenuItem() const { return supportMenuItem_; }
  void setSupportMenuItem(QAction* item);

  // The File > New items follow the browser's tab in front.
  void handleSelectedTabChanged(const Notification& notification);
  void configureNewForNotes();
  void configureNewForTaskLists();
  void configureNewForTasks();
  void configureNewForQuillets();
  void configureNewForNothing();
  void unhideNewMenu();
  void hideNewMenu();

  void addNote();
  void addTaskList();
  void addTask();
  // The welcome note and the welcome task list once more.
  void createHelpDocs();
  void showSupport();

  // The Dock menu, made on the first request.
  QMenu& applicationDockMenu();

 private:
  bool flag(const char* key) const;
  void buildMainMenu();
  using Action = void (AppDelegate::*)();
  // The item's title, what it does and its key; what it did before is gone.
  void configure(QAction* item, const char* title, Action action, const QKeySequence& key);
  void showNamedWindow(std::unique_ptr<ShellWindowController>& field, const char* name);

  Services services_;
  NotificationCenter& center_;
  StatusItemController& statusItemController_;
  PreferencesManager& preferencesManager_;
  ThemeManager& themeManager_;
  QuilletManager& notesManager_;
  ContextObserver& contextObserver_;
  std::unique_ptr<CrashReporter> crashReporter_;
  std::unique_ptr<QuilletWindowController> quilletWindowController_;

  // The menus outlive the browser window whose menu bar shows them.
  std::unique_ptr<QMenu> fileMenu_;
  std::unique_ptr<QMenu> helpMenu_;
  QPointer<QAction> newItem_;
  QPointer<QAction> altNewItem_;
  QPointer<QAction> createHelpDocsItem_;
  QPointer<QAction> supportMenuItem_;
  std::map<const QAction*, Action> itemActions_;

  std::unique_ptr<ShellWindowController> badgeDoctorWindowController_;
  std::unique_ptr<ShellWindowController> splashWindowController_;
  std::unique_ptr<BrowserWindowController> browserWindowController_;
  std::unique_ptr<ShellWindowController> scriptBrowserWindowController_;
  std::unique_ptr<ShellWindowController> preferencesWindowController_;
};

}  // namespace quillet
