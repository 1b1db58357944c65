#include "shell/SettingsMenuController.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>

#include "context/ContextObserver.h"
#include "context/ScriptManager.h"
#include "notewindow/PendingNoteTexts.h"
#include "notewindow/QLTheme.h"
#include "notewindow/ThemeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "platform/workspace/Workspace.h"
#include "shell/QLUpdateManager.h"
#include "shell/QuitGuard.h"
#include "shell/SocialController.h"
#include "store/AppNameProvider.h"
#include "store/PreferencesManager.h"
#include "store/URLProvider.h"

namespace quillet {

namespace {

SettingsMenuController::Collaborators filledIn(SettingsMenuController::Collaborators c) {
  // The theme manager first: it brings up the preferences manager, as the start-up order wants.
  if (!c.themeManager) c.themeManager = &ThemeManager::shared();
  if (!c.preferences) c.preferences = &PreferencesManager::shared();
  if (!c.center) c.center = &NotificationCenter::defaultCenter();
  if (!c.workspace) c.workspace = &Workspace::shared();
  if (!c.scripts) c.scripts = &ScriptManager::shared();
  if (!c.currentContext) c.currentContext = [] { return ContextObserver::shared().currentContext(); };
  if (!c.quit) c.quit = [] {
    if (QuitGuard::mayQuit(PendingNoteTexts::shared(), QuitGuard::askOnScreen)) QCoreApplication::quit();
  };
  return c;
}

const QString kColorSuffix = QStringLiteral(" Notes Color");

}  // namespace

SettingsMenuController::SettingsMenuController() : SettingsMenuController(Collaborators{}) {}

SettingsMenuController::SettingsMenuController(Collaborators given)
    : SettingsMenuController(filledIn(std::move(given)), Filled{}) {}

SettingsMenuController::SettingsMenuController(Collaborators c, Filled)
    : prefsManager_(*c.preferences),
      themeManager_(*c.themeManager),
      center_(*c.center),
      workspace_(*c.workspace),
      scriptManager_(*c.scripts),
      currentContext_(std::move(c.currentContext)),
      quit_(std::move(c.quit)),
      settingsMenu_(std::make_unique<QMenu>()) {
  showBrowserMenuItem_ = makeItem("Browse Quillets", &SettingsMenuController::openBrowser);
  detachAttachMenuItem_ = makeItem("Detach", &SettingsMenuController::toggleAttached);
  vapelModeMenuItem_ = makeItem("Vapelmode", &SettingsMenuController::toggleVapelMode);
  vapelModeMenuItem_->setCheckable(true);
  noteColorMenuItem_ = makeItem("X Notes Color", nullptr);
  advancedMenuItem_ = makeItem("Advanced", nullptr);
  viewScriptBroweserMenuItem_ = makeItem("Script Browser", &SettingsMenuController::viewScriptBrowser);
  viewRetrievalScriptsFolderMenuItem_ =
      makeItem("View Retrieval Scripts Folder", &SettingsMenuController::viewRetrievalScripts);
  viewIncludedScriptsFolderMenuItem_ =
      makeItem("View Included Scripts Folder", &SettingsMenuController::viewIncludedScripts);
  viewNoteFilesMenuItem_ = makeItem("View Note Files Folder", &SettingsMenuController::viewNoteFiles);
  installScriptsMenuItem_ = makeItem("Install Scripts", &SettingsMenuController::installScripts);
  debugModeMenuItem_ = makeItem("Debug Mode", &SettingsMenuController::toggleDebugMode);
  debugModeMenuItem_->setCheckable(true);
  badgeDoctorMenuItem_ = makeItem("Badge Doctor", &SettingsMenuController::showBadgeDoctor);
  aboutMenuItem_ = makeItem("About", &SettingsMenuController::about);
  supportMenuItem_ = makeItem("Support", &SettingsMenuController::support);
  checkForUpdatesMenuItem_ = makeItem("Check for updates", nullptr);
  preferencesMenuItem_ = makeItem("Preferences", &SettingsMenuController::showPreferences);
  quitMenuItem_ = makeItem("Quit", &SettingsMenuController::quit);

  updateManager_ = std::make_unique<QLUpdateManager>();
  // "Check for updates" is the update checker's own action.
  connect(checkForUpdatesMenuItem_, &QAction::triggered, this, [this] { updateManager_->checkForUpdates(this); });

  registerForNotifications();
  setupSettingsMenu();
}

// The registered handlers capture this object, so they must be gone from the center before its
// members are destroyed.
SettingsMenuController::~SettingsMenuController() { center_.removeObserver(this); }

// The controller is the parent of the item, not the menu that shows it. A menu can therefore be
// deleted and rebuilt while its items live on. With a null action the item is left unconnected.
QAction* SettingsMenuController::makeItem(const char* title, void (SettingsMenuController::*action)()) {
  auto* item = new QAction(QString::fromUtf8(title), this);
  if (action) connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
  return item;
}

// Attached and vapelmode share one handler, since either can change what both items show. Debug
// mode has no registration here, which is why toggleDebugMode refreshes the menu itself.
void SettingsMenuController::registerForNotifications() {
  const auto preferencesChanged = [this](const Notification&) { handlePreferencesChanged(); };
  center_.addObserver(QLatin1String(PreferencesManager::Notifications::AttachedChanged), this, preferencesChanged);
  center_.addObserver(QLatin1String(PreferencesManager::Notifications::VapelmodeChanged), this, preferencesChanged);
  center_.addObserver(QLatin1String(ContextObserver::Notifications::ContextChanged), this,
                      [this](const Notification&) { handleContextChanged(); });
}

void SettingsMenuController::setupSettingsMenu() {
  QMenu& menu = *settingsMenu_;
  menu.addAction(showBrowserMenuItem_);
  menu.addAction(detachAttachMenuItem_);
  menu.addAction(vapelModeMenuItem_);
  // Adds the colour item to the menu itself, so the place of this call sets the item's position.
  // The same holds for setupAdvancedMenu below.
  setupNoteColorMenu();
  menu.addSeparator();
  setupAdvancedMenu();
  menu.addSeparator();
  menu.addAction(aboutMenuItem_);
  menu.addAction(supportMenuItem_);
  menu.addSeparator();
  menu.addAction(checkForUpdatesMenuItem_);
  menu.addAction(preferencesMenuItem_);
  menu.addAction(quitMenuItem_);
  connect(&menu, &QMenu::aboutToShow, this, [this] { menuWillOpen(settingsMenu_.get()); });
  // The items start with fixed titles and no check marks; this brings them in line with the stored
  // preferences before the menu is first shown.
  updateMenuStateForPrefs();
}

void SettingsMenuController::setupAdvancedMenu() {
  // Deleting null does nothing on the first call. On a later one the old submenu goes but its
  // items stay, as the controller owns them, and they are added to the new submenu.
  delete advancedMenu_;
  advancedMenu_ = new QMenu(QStringLiteral("Advanced..."), settingsMenu_.get());
  for (QAction* item : {viewScriptBroweserMenuItem_, viewIncludedScriptsFolderMenuItem_,
                        viewRetrievalScriptsFolderMenuItem_, viewNoteFilesMenuItem_, debugModeMenuItem_,
                        installScriptsMenuItem_, badgeDoctorMenuItem_}) {
    advancedMenu_->addAction(item);
  }
  // In Qt a submenu's title is its item's text, so the item's "Advanced" is what shows.
  advancedMenuItem_->setMenu(advancedMenu_);
  settingsMenu_->addAction(advancedMenuItem_);
}

void SettingsMenuController::setupNoteColorMenu() {
  if (!notesColorMenu_) {
    notesColorMenu_ = new QMenu(currentAppID_ + kColorSuffix, settingsMenu_.get());
    connect(notesColorMenu_, &QMenu::aboutToShow, this, [this] { menuWillOpen(notesColorMenu_); });
  }
  // The items of the themes stay from one rebuild to the next, each the same object: a dock that
  // shows this menu knows its items by their identity, and a context change is then no change of
  // the menu's layout. Only their titles follow the default theme.
  const std::vector<QLTheme>& themes = QLTheme::allThemes();
  QList<QAction*> items = notesColorMenu_->actions();
  bool sameThemes = items.size() == qsizetype(themes.size());
  for (qsizetype i = 0; sameThemes && i < items.size(); ++i) sameThemes = items[i]->data() == themes[std::size_t(i)].name;
  if (!sameThemes) {
    for (QAction* old : items) {
      notesColorMenu_->removeAction(old);
      delete old;
    }
    items.clear();
    for (const QLTheme& theme : themes) {
      auto* item = new QAction(theme.name, notesColorMenu_);
      item->setData(theme.name);  // the represented object
      item->setIcon(QIcon(QPixmap::fromImage(theme.swatchImage())));
      item->setCheckable(true);
      connect(item, &QAction::triggered, this, [this, item] { newNoteColorChosen(item); });
      notesColorMenu_->addAction(item);
      items << item;
    }
  }
  const QString defaultName = prefsManager_.defaultThemeName();
  for (qsizetype i = 0; i < items.size(); ++i) {
    QString title = themes[std::size_t(i)].name;
    if (title == defaultName) title += QLatin1String(kDefaultThemeMarker);
    items[i]->setText(title);
  }
  if (noteColorMenuItem_->menu() != notesColorMenu_) noteColorMenuItem_->setMenu(notesColorMenu_);
  noteColorMenuItem_->setEnabled(!currentAppID_.isEmpty());
  if (!settingsMenu_->actions().contains(noteColorMenuItem_)) settingsMenu_->addAction(noteColorMenuItem_);
}

void SettingsMenuController::setCurrentAppID(const QString& appID) {
  currentAppID_ = appID;
  updateColorMenuStateWith(appID);
}

// The submenu is refilled first, because the new items start unchecked and the marks must be set
// on them, not on the ones just deleted.
void SettingsMenuController::updateColorMenuStateWith(const QString& appID) {
  setupNoteColorMenu();
  noteColorMenuItem_->setText(AppNameProvider::displayNameForBundleID(appID) + kColorSuffix);
  const QString themeName = themeManager_.themeNameFor(appID);
  for (QAction* item : notesColorMenu_->actions()) {
    // An application without a theme name gets no check mark at all.
    item->setChecked(!themeName.isEmpty() && item->text().contains(themeName));
  }
}

void SettingsMenuController::updateMenuStateForPrefs() {
  const bool attached = prefsManager_.attached();
  // The title names what a click will do, not the present state: while attached it reads "Detach".
  detachAttachMenuItem_->setText(attached ? QStringLiteral("Detach") : QStringLiteral("Attach"));
  vapelModeMenuItem_->setChecked(prefsManager_.vapelMode());
  // Vapelmode is offered only while detached. Hiding the item leaves the stored preference alone,
  // so its mark is right when it reappears.
  vapelModeMenuItem_->setVisible(!attached);
  debugModeMenuItem_->setChecked(prefsManager_.debugMode());
}

void SettingsMenuController::handlePreferencesChanged() { updateMenuStateForPrefs(); }

// The notification's content is not read; the application is asked for afresh through the
// collaborator.
void SettingsMenuController::handleContextChanged() { setCurrentAppID(currentContext_().appID); }

// Both menus report here, but only the opening colour submenu is rebuilt, so it picks up a default
// or assigned theme that changed without a notification to this menu.
void SettingsMenuController::menuWillOpen(QMenu* menu) {
  noteColorMenuItem_->setEnabled(!currentAppID_.isEmpty());
  if (menu == notesColorMenu_) updateColorMenuStateWith(currentAppID_);
}

bool SettingsMenuController::validateMenuItem(const QAction* item) const {
  if (item == noteColorMenuItem_) return !currentAppID_.isEmpty();
  return true;
}

void SettingsMenuController::post(const char* name) { center_.post(QLatin1String(name)); }

void SettingsMenuController::openBrowser() { post(Notifications::ShowNoteBrowser); }
void SettingsMenuController::viewScriptBrowser() { post(Notifications::ShowScriptBrowser); }
void SettingsMenuController::showBadgeDoctor() { post(Notifications::ShowBadgeDoctor); }
void SettingsMenuController::about() { post(Notifications::ShowAbout); }
void SettingsMenuController::showPreferences() { post(Notifications::ShowPreferences); }

void SettingsMenuController::toggleAttached() { prefsManager_.setAttached(!prefsManager_.attached()); }

// Qt has already flipped the item's own check mark at the click. The new value comes from the
// preference instead, so the two cannot drift apart through the mark.
void SettingsMenuController::toggleVapelMode() { prefsManager_.setVapelMode(!prefsManager_.vapelMode()); }

void SettingsMenuController::newNoteColorChosen(QAction* sender) {
  if (!sender) return;
  // text() returns a copy, so stripping the marker leaves the item's title as it is: "Yellow
  // (Default)" gives "Yellow", and a name without the marker passes unchanged.
  const QString name = sender->text().remove(QLatin1String(kDefaultThemeMarker));
  themeManager_.setTheme(name, currentAppID_);
  const auto& themes = QLTheme::themesByName();
  // The choice is stored for the application either way; the current theme changes only when the
  // name is among the known themes.
  if (auto found = themes.find(name); found != themes.end()) themeManager_.setCurrentTheme(found->second);
}

void SettingsMenuController::openFolder(const QUrl& url) { workspace_.openURL(url); }

void SettingsMenuController::viewIncludedScripts() {
  const QUrl scripts = URLProvider::bundledScriptsURL();
  // toLocalFile() is empty for a URL that is not a local file, so such a URL ends here too, with a
  // log line and nothing opened.
  if (!QFileInfo(scripts.toLocalFile()).isDir()) {
    QLOG_INFO("the application carries no scripts folder at {}", scripts.toLocalFile());
    return;
  }
  openFolder(scripts);
}

void SettingsMenuController::viewRetrievalScripts() { openFolder(URLProvider::scriptInstallURL()); }

void SettingsMenuController::viewNoteFiles() { openFolder(URLProvider::quilletStorageURL()); }

void SettingsMenuController::toggleDebugMode() {
  prefsManager_.setDebugMode(!prefsManager_.debugMode());
  updateMenuStateForPrefs();
}

void SettingsMenuController::installScripts() {
  const ScriptInstaller::Report report = scriptManager_.installIncludedScripts();
  // One message at a time: a second choice of the item answers in place of the first.
  delete installReport_;
  auto* box = new QMessageBox(report.failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                              QStringLiteral("Install Scripts"), report.summary(), QMessageBox::Ok);
  if (!report.failures.isEmpty()) box->setInformativeText(report.failures.join(QLatin1Char('\n')));
  box->setAttribute(Qt::WA_DeleteOnClose);
  installReport_ = box;
  box->show();
  box->raise();
  box->activateWindow();
}

void SettingsMenuController::support() { SocialController::support(workspace_); }

void SettingsMenuController::quit() { quit_(); }

}  // namespace quillet
