#pragma once

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "notewindow/NoteSettingsMenu.h"
#include "store/NoteContext.h"

class QAction;
class QMenu;

namespace quillet {

class NotificationCenter;
class PreferencesManager;
class QLTheme;
class QLUpdateManager;
class ScriptManager;
class ThemeManager;
class Workspace;

// One settings menu and the actions behind its items. Every owner (the status item, the note window,
// the Dock menu) builds its own; they share the preferences and the theme manager and learn of each
// other's changes through notifications. The menu opens no window itself: it posts a request or
// writes a preference.
class SettingsMenuController : public QObject, public NoteSettingsMenu {
  Q_OBJECT
 public:
  // Requests that the application delegate serves.
  struct Notifications {
    static constexpr const char* ShowNoteBrowser = "ShowNoteBrowser";
    static constexpr const char* ShowScriptBrowser = "ShowScriptBrowser";
    static constexpr const char* ShowPreferences = "ShowPreferences";
    static constexpr const char* ShowAbout = "ShowAbout";
    static constexpr const char* ShowBadgeDoctor = "ShowBadgeDoctor";
  };
  static constexpr const char* kDefaultThemeMarker = " (Default)";

  struct Collaborators {
    PreferencesManager* preferences = nullptr;  // each one left null is the shared instance
    ThemeManager* themeManager = nullptr;
    NotificationCenter* center = nullptr;
    Workspace* workspace = nullptr;
    ScriptManager* scripts = nullptr;
    std::function<NoteContext()> currentContext;  // the context observer's, unless given
    std::function<void()> quit;                   // ends the application, unless given
  };

  SettingsMenuController();
  explicit SettingsMenuController(Collaborators collaborators);
  ~SettingsMenuController() override;

  QMenu& settingsMenu() const override { return *settingsMenu_; }
  QAction* showBrowserMenuItem() const { return showBrowserMenuItem_; }
  QAction* detachAttachMenuItem() const { return detachAttachMenuItem_; }
  QAction* vapelModeMenuItem() const { return vapelModeMenuItem_; }
  QMenu* notesColorMenu() const { return notesColorMenu_; }
  QAction* noteColorMenuItem() const { return noteColorMenuItem_; }
  QMenu* advancedMenu() const { return advancedMenu_; }
  QAction* advancedMenuItem() const { return advancedMenuItem_; }
  QAction* viewScriptBroweserMenuItem() const { return viewScriptBroweserMenuItem_; }
  QAction* viewRetrievalScriptsFolderMenuItem() const { return viewRetrievalScriptsFolderMenuItem_; }
  QAction* viewIncludedScriptsFolderMenuItem() const { return viewIncludedScriptsFolderMenuItem_; }
  QAction* viewNoteFilesMenuItem() const { return viewNoteFilesMenuItem_; }
  QAction* installScriptsMenuItem() const { return installScriptsMenuItem_; }
  QAction* debugModeMenuItem() const { return debugModeMenuItem_; }
  QAction* badgeDoctorMenuItem() const { return badgeDoctorMenuItem_; }
  QAction* aboutMenuItem() const { return aboutMenuItem_; }
  QAction* supportMenuItem() const { return supportMenuItem_; }
  QAction* checkForUpdatesMenuItem() const { return checkForUpdatesMenuItem_; }
  QAction* preferencesMenuItem() const { return preferencesMenuItem_; }
  QAction* quitMenuItem() const { return quitMenuItem_; }
  QLUpdateManager& updateManager() const { return *updateManager_; }
  // The message that says what "Install Scripts" did, while it is open.
  QMessageBox* installReport() const { return installReport_; }

  const QString& currentAppID() const { return currentAppID_; }
  // Refreshes the colour submenu for the new application.
  void setCurrentAppID(const QString& appID);

  void registerForNotifications();
  void setupSettingsMenu();
  void setupAdvancedMenu();
  void setupNoteColorMenu();
  void updateMenuStateForPrefs();
  // The colour refresh for `appID`, leaving currentAppID as it is.
  void updateColorMenuStateWith(const QString& appID);
  void handlePreferencesChanged();
  void handleContextChanged();
  // Run when `menu` is about to open; this controller watches its colour submenu.
  void menuWillOpen(QMenu* menu);
  bool validateMenuItem(const QAction* item) const;

  void openBrowser();
  void toggleAttached();
  void toggleVapelMode();
  void newNoteColorChosen(QAction* sender);
  void viewScriptBrowser();
  void viewIncludedScripts();
  void viewRetrievalScripts();
  void viewNoteFiles();
  void toggleDebugMode();
  void installScripts();
  void showBadgeDoctor();
  void about();
  void support();
  void showPreferences();
  void quit();

 private:
  struct Filled {};
  SettingsMenuController(Collaborators filled, Filled);
  QAction* makeItem(const char* title, void (SettingsMenuController::*action)());
  void post(const char* name);
  void openFolder(const QUrl& url);

  PreferencesManager& prefsManager_;
  ThemeManager& themeManager_;
  NotificationCenter& center_;
  Workspace& workspace_;
  ScriptManager& scriptManager_;
  std::function<NoteContext()> currentContext_;
  std::function<void()> quit_;

  std::unique_ptr<QMenu> settingsMenu_;
  QAction* showBrowserMenuItem_ = nullptr;
  QAction* detachAttachMenuItem_ = nullptr;
  QAction* vapelModeMenuItem_ = nullptr;
  QMenu* notesColorMenu_ = nullptr;
  QAction* noteColorMenuItem_ = nullptr;
  QMenu* advancedMenu_ = nullptr;
  QAction* advancedMenuItem_ = nullptr;
  QAction* viewScriptBroweserMenuItem_ = nullptr;
  QAction* viewRetrievalScriptsFolderMenuItem_ = nullptr;
  QAction* viewIncludedScriptsFolderMenuItem_ = nullptr;
  QAction* viewNoteFilesMenuItem_ = nullptr;
  QAction* installScriptsMenuItem_ = nullptr;
  QAction* debugModeMenuItem_ = nullptr;
  QAction* badgeDoctorMenuItem_ = nullptr;
  QAction* aboutMenuItem_ = nullptr;
  QAction* supportMenuItem_ = nullptr;
  QAction* checkForUpdatesMenuItem_ = nullptr;
  QAction* preferencesMenuItem_ = nullptr;
  QAction* quitMenuItem_ = nullptr;
  std::unique_ptr<QLUpdateManager> updateManager_;
  QPointer<QMessageBox> installReport_;
  QString currentAppID_;
};

}  // namespace quillet
