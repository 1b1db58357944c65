#include "shell/SettingsMenuController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

#include "context/ScriptManager.h"
#include "notewindow/QLTheme.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/update/UpdateDialog.h"
#include "shell/QLUpdateManager.h"
#include "shell/ShellHarness.h"
#include "store/URLProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::titles;

// The test framework builds a new fixture for each test, so preferences and themes changed through
// the harness don't carry over in memory.
class SettingsMenuControllerTest : public ::testing::Test {
 protected:
  test::ShellHarness h;
};

TEST_F(SettingsMenuControllerTest, BuildsTheMenuTheAdvancedMenuAndTheColourMenuInOrder) {
  auto menu = h.makeMenu();
  EXPECT_EQ(titles(menu->settingsMenu()),
            QStringList({"Browse Quillets", "Detach", "Vapelmode", "X Notes Color", "-", "Advanced", "-", "About",
                         "Support", "-", "Check for updates", "Preferences", "Quit"}));
  ASSERT_TRUE(menu->advancedMenu());
  EXPECT_EQ(titles(*menu->advancedMenu()),
            QStringList({"Script Browser", "View Included Scripts Folder", "View Retrieval Scripts Folder",
                         "View Note Files Folder", "Debug Mode", "Install Scripts", "Badge Doctor"}));
  // The item and the accessor must give the same menu object, or checks made through one would
  // miss what the user sees in the other.
  EXPECT_EQ(menu->advancedMenuItem()->menu(), menu->advancedMenu());
  // Attached by default: the vapel item is hidden, and nothing to colour before a context.
  EXPECT_FALSE(menu->vapelModeMenuItem()->isVisible());
  EXPECT_FALSE(menu->noteColorMenuItem()->isEnabled());
  // Validation has to agree with the enabled state: the colour item is refused without an
  // application, while an ordinary item such as About is accepted.
  EXPECT_FALSE(menu->validateMenuItem(menu->noteColorMenuItem()));
  EXPECT_TRUE(menu->validateMenuItem(menu->aboutMenuItem()));
  ASSERT_TRUE(menu->notesColorMenu());
  EXPECT_EQ(menu->noteColorMenuItem()->menu(), menu->notesColorMenu());
}

TEST_F(SettingsMenuControllerTest, TheDefaultThemeCarriesTheMarkerOnlyWhenItIsBuiltIn) {
  const struct {
    QString defaultName;
    QStringList expected;
  } cases[] = {
      {"Purple", {"Yellow", "Purple (Default)", "White", "Blue", "Green", "Pink"}},
      {"Pink", {"Yellow", "Purple", "White", "Blue", "Green", "Pink (Default)"}},
      {"Mauve", {"Yellow", "Purple", "White", "Blue", "Green", "Pink"}},
      {"", {"Yellow", "Purple", "White", "Blue", "Green", "Pink"}},
  };
  for (const auto& c : cases) {
    h.preferences.setDefaultThemeName(c.defaultName);  // an empty name stays in memory only
    // Built anew for each case, after the name is set. "Mauve" and the empty name match none of
    // the six built-in themes, so no title gets the marker.
    auto menu = h.makeMenu();
    EXPECT_EQ(titles(*menu->notesColorMenu()), c.expected) << c.defaultName.toStdString();
    for (QAction* item : menu->notesColorMenu()->actions()) EXPECT_FALSE(item->icon().isNull());
  }
}

TEST_F(SettingsMenuControllerTest, DetachingFromOneMenuRetitlesEveryMenu) {
  // All three must be alive together, because the point is that the two menus not clicked change
  // as well.
  auto status = h.makeMenu(), note = h.makeMenu(), dock = h.makeMenu();
  status->detachAttachMenuItem()->trigger();
  EXPECT_FALSE(h.preferences.attached());
  for (auto* menu : {status.get(), note.get(), dock.get()}) {
    EXPECT_EQ(menu->detachAttachMenuItem()->text(), "Attach");
    // The item shows only while notes are detached, and starts unchecked because the mode is off
    // by default.
    EXPECT_TRUE(menu->vapelModeMenuItem()->isVisible());
    EXPECT_FALSE(menu->vapelModeMenuItem()->isChecked());
  }
  dock->vapelModeMenuItem()->trigger();
  EXPECT_TRUE(h.preferences.vapelMode());
  for (auto* menu : {status.get(), note.get(), dock.get()}) EXPECT_TRUE(menu->vapelModeMenuItem()->isChecked());
  // Attaching again from a third menu shows that no menu is special: each can change the state for
  // the others.
  note->detachAttachMenuItem()->trigger();
  for (auto* menu : {status.get(), note.get(), dock.get()}) {
    EXPECT_EQ(menu->detachAttachMenuItem()->text(), "Detach");
    EXPECT_FALSE(menu->vapelModeMenuItem()->isVisible());
  }
}

TEST_F(SettingsMenuControllerTest, DebugModeRefreshesOnlyTheMenuItWasChosenIn) {
  auto one = h.makeMenu(), other = h.makeMenu();
  one->debugModeMenuItem()->trigger();
  EXPECT_TRUE(h.preferences.debugMode());
  EXPECT_TRUE(one->debugModeMenuItem()->isChecked());
  // The preference is shared and already on, but this menu keeps its old check mark, unlike the
  // detach and vapel items, which follow at once.
  EXPECT_FALSE(other->debugModeMenuItem()->isChecked());
}

TEST_F(SettingsMenuControllerTest, AContextChangeNamesTheApplicationAndChecksItsTheme) {
  auto status = h.makeMenu(), note = h.makeMenu();
  // The theme is recorded before the application comes to the front, so the context change alone
  // must bring up the check mark.
  h.themes.setTheme("Green", "org.example.Writer");
  h.bringToFront("org.example.Writer");
  for (auto* menu : {status.get(), note.get()}) {
    EXPECT_EQ(menu->currentAppID(), "org.example.Writer");
    // Not installed where the name provider looks: the id's last component names it.
    EXPECT_EQ(menu->noteColorMenuItem()->text(), "Writer Notes Color");
    EXPECT_TRUE(menu->noteColorMenuItem()->isEnabled());
    // Collecting all checked titles proves that Green is checked and that no other colour is.
    QStringList checked;
    for (QAction* item : menu->notesColorMenu()->actions()) {
      if (item->isChecked()) checked << item->text();
    }
    EXPECT_EQ(checked, QStringList{"Green"});
  }
}

TEST_F(SettingsMenuControllerTest, ChoosingAColourRecordsItAndRecoloursTheNote) {
  auto menu = h.makeMenu();
  h.bringToFront("org.example.Writer");
  // Created after the application came to the front, so only notifications caused by the choice
  // are counted.
  test::RecordingObserver changes(h.center, {ThemeManager::Notifications::ThemeChanged});
  QAction* purple = menu->notesColorMenu()->actions().at(1);
  ASSERT_EQ(purple->text(), "Purple (Default)");
  purple->trigger();
  // The recorded name lacks the "(Default)" marker of the title. Storing the title would give a
  // name that matches no theme.
  EXPECT_EQ(h.themes.themeNameFor("org.example.Writer"), "Purple");
  EXPECT_EQ(h.themes.currentTheme().name, "Purple");
  EXPECT_EQ(changes.names().size(), 1);

  // Reopening the colour menu shows the choice.
  menu->notesColorMenu()->actions().at(4)->trigger();  // Green
  // Called directly in place of popping up the menu. The marks must move from index 1 to index 4,
  // leaving just the new choice checked.
  menu->menuWillOpen(menu->notesColorMenu());
  EXPECT_TRUE(menu->notesColorMenu()->actions().at(4)->isChecked());
  EXPECT_FALSE(menu->notesColorMenu()->actions().at(1)->isChecked());

  // A name that is no theme is recorded, the theme in force stays.
  QAction stranger(QStringLiteral("Mauve"));
  changes.clear();
  // The action belongs to no menu and carries only its text, so the name recorded has to come from
  // there. Storing it and applying it are separate: the lookup returns Mauve, while Green stays in
  // force and no change is announced.
  menu->newNoteColorChosen(&stranger);
  EXPECT_EQ(h.themes.themeNameFor("org.example.Writer"), "Mauve");
  EXPECT_EQ(h.themes.currentTheme().name, "Green");
  EXPECT_TRUE(changes.names().isEmpty());
}

TEST_F(SettingsMenuControllerTest, ItemsPostTheirRequestsOrOpenTheirPlaces) {
  auto menu = h.makeMenu();
  const struct {
    QAction* item;
    const char* posts;
  } requests[] = {
      {menu->showBrowserMenuItem(), "ShowNoteBrowser"}, {menu->viewScriptBroweserMenuItem(), "ShowScriptBrowser"},
      {menu->badgeDoctorMenuItem(), "ShowBadgeDoctor"}, {menu->aboutMenuItem(), "ShowAbout"},
      {menu->preferencesMenuItem(), "ShowPreferences"},
  };
  // Listens for all five names at once, so an item that posted a second or wrong request would
  // show up in the comparison.
  test::RecordingObserver posts(h.center, {"ShowNoteBrowser", "ShowScriptBrowser", "ShowBadgeDoctor", "ShowAbout",
                                           "ShowPreferences"});
  for (const auto& r : requests) {
    // Cleared for each item, so every comparison sees just that item's post.
    posts.clear();
    r.item->trigger();
    EXPECT_EQ(posts.names(), QStringList{QLatin1String(r.posts)});
  }
  // The five items above only post requests; none may also open something on the desktop.
  EXPECT_TRUE(h.desktop.opened.isEmpty());

  // The order of these four clicks is the order of the expected addresses below; change them
  // together.
  menu->viewNoteFilesMenuItem()->trigger();
  menu->viewRetrievalScriptsFolderMenuItem()->trigger();
  menu->viewIncludedScriptsFolderMenuItem()->trigger();
  menu->supportMenuItem()->trigger();
  EXPECT_EQ(h.desktop.opened,
            QStringList({URLProvider::quilletStorageURL().toString(), URLProvider::scriptInstallURL().toString(),
                         URLProvider::bundledScriptsURL().toString(), URLProvider::supportURL().toString()}));

  menu->quitMenuItem()->trigger();
  // The harness counts the request to quit, so the test process itself goes on running.
  EXPECT_EQ(h.quits, 1);
}

TEST_F(SettingsMenuControllerTest, SupportThatNoProgramCanOpenSaysSo) {
  auto menu = h.makeMenu();
  h.desktop.openSucceeds = false;
  menu->supportMenuItem()->trigger();
  QMessageBox* said = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) said = box;
  ASSERT_TRUE(said) << "no message";
  EXPECT_TRUE(said->text().contains(URLProvider::supportURL().toString())) << said->text().toStdString();
  delete said;
}

// "Check for updates" asks the feed that the settings name and tells the user the answer.
TEST_F(SettingsMenuControllerTest, CheckForUpdatesShowsTheAnswer) {
  test::LoopbackHttpServer server;
  server.route(QStringLiteral("/feed.xml"),
               {200, test::readFile(test::fixturePath(QStringLiteral("update/appcast-none.xml"))), "text/xml"});
  // The menu's own update manager is used here, not one given its own defaults, so the address
  // must go into the standard ones before the item is triggered.
  UserDefaults::standard().setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL),
                                     server.url(QStringLiteral("/feed.xml")).toString());
  auto menu = h.makeMenu();
  menu->checkForUpdatesMenuItem()->trigger();
  // The answer arrives over the network after trigger() has returned, so the dialog has to be
  // waited for.
  ASSERT_TRUE(test::waitUntil([&] { return menu->updateManager().updater().alertDialog() != nullptr; }));
  // Closing may destroy the dialog. The QPointer then becomes null, and the last check accepts
  // either a destroyed or a hidden one.
  const QPointer<UpdateDialog> dialog = menu->updateManager().updater().alertDialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->text(), QStringLiteral("Quillet is up to date"));
  EXPECT_EQ(server.requestedPaths(), QStringList{QStringLiteral("/feed.xml")});
  dialog->closeButton()->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(!dialog || !dialog->isVisible());
  // The standard defaults outlive the fixture; left in place, the address of this server would
  // reach later tests.
  UserDefaults::standard().removeObject(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL));
}

// "Install Scripts" puts back the shipped scripts that are missing, keeps the ones that are there
// (the user may have edited them), and says on screen what it did.
TEST_F(SettingsMenuControllerTest, InstallScriptsAddsTheMissingShippedScriptsAndSaysWhatItDid) {
  const QString bundled = h.dir.filePath("bundled"), installed = h.dir.filePath("scripts");
  for (const char* name : {"a.sh", "b.sh", "c.sh"}) test::writeFile(bundled + "/" + name, "shipped\n");
  test::writeFile(installed + "/b.sh", "edited\n");
  test::RecordingObserver added(h.center, {QLatin1String(ScriptManager::Notifications::ScriptAdded)});
  auto menu = h.makeMenu();
  struct Step {
    const char* says;
    QMessageBox::Icon icon;
    int added;  // "ScriptAdded" posts so far, for a script browser that is open
  };
  for (const Step& step : {Step{"2 scripts installed", QMessageBox::Information, 1},
                           Step{"All shipped scripts are installed", QMessageBox::Information, 1}}) {
    menu->installScriptsMenuItem()->trigger();
    const QPointer<QMessageBox> report = menu->installReport();
    ASSERT_TRUE(report) << step.says;
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->text(), QLatin1String(step.says));
    EXPECT_EQ(report->icon(), step.icon);
    EXPECT_EQ(added.names().size(), step.added) << step.says;
    report->close();
    QCoreApplication::processEvents();
  }
  for (const char* name : {"a.sh", "c.sh"}) EXPECT_EQ(test::readFile(installed + "/" + name), "shipped\n") << name;
  EXPECT_EQ(test::readFile(installed + "/b.sh"), "edited\n");

  // A scripts folder that cannot be written to: every copy fails, and the message says so.
  ASSERT_TRUE(QDir(installed).removeRecursively());
  test::writeFile(installed, "a file where the folder was\n");
  menu->installScriptsMenuItem()->trigger();
  const QPointer<QMessageBox> report = menu->installReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text(), "3 shipped scripts could not be installed");
  EXPECT_EQ(report->icon(), QMessageBox::Warning);
  QStringList failures = report->informativeText().split('\n');
  failures.sort();
  ASSERT_EQ(failures.size(), 3) << report->informativeText().toStdString();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(failures[i].startsWith(QString("abc"[i]) + ".sh: ")) << failures[i].toStdString();
  report->close();
}

TEST_F(SettingsMenuControllerTest, WithoutShippedScriptsTheIncludedFolderOpensNothing) {
  QTemporaryDir empty;
  // Declared after the folder, so it is destroyed first and the folder exists for as long as it is
  // in use.
  Resources::ScopedDirectory resources(empty.path());
  auto menu = h.makeMenu();
  menu->viewIncludedScriptsFolderMenuItem()->trigger();
  // With no scripts there, the item must do nothing rather than ask the desktop for a folder that
  // does not exist.
  EXPECT_TRUE(h.desktop.opened.isEmpty());
}

}  // namespace
}  // namespace quillet
