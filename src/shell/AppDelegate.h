#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "shell/SettingsMenuController.h"

class QMenu;

namespace quillet {

class ContextObserver;
class CrashReporter;
class NotificationCenter;
class PreferencesManager;
class QuilletManager;
class QuilletWindowController;
class StatusItemController;
class ThemeManager;
class UserDefaults;

// The application: builds the process-wide services in their order, then, once the event loop is
// about to run, starts the crash reporter and runs the start-up sequence.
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
  // Also served: the browser shortcut and the browser's tab changes.
  static constexpr const char* kSelectedTabChanged = "SelectedTabChanged";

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
    std::function<void()> presentSplashScreen;
    std::function<void()> createWelcomeNote;
    std::function<void()> createWelcomeTaskList;
    // A window request by notification name ("ShowNoteBrowser", ...).
    std::function<void(const QString& request)> serveRequest;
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
  CrashReporter* crashReporter() const { return crashReporter_.get(); }

  void applicationDidFinishLaunching();
  void setupCrashReporter();
  void finishLaunching();
  void migrateOldData();
  void registerForNotifications();
  void applicationWillTerminate();

  // A later start handed over to this instance: bring the note window forward.
  void handleSecondStart();

  // The Dock menu, made on the first request.
  QMenu& applicationDockMenu();

 private:
  bool flag(const char* key) const;

  Services services_;
  NotificationCenter& center_;
  StatusItemController& statusItemController_;
  PreferencesManager& preferencesManager_;
  ThemeManager& themeManager_;
  QuilletManager& notesManager_;
  ContextObserver& contextObserver_;
  std::unique_ptr<CrashReporter> crashReporter_;
  std::unique_ptr<QuilletWindowController> quilletWindowController_;
};

}  // namespace quillet
