#include "shell/DockMenuController.h"

#include <QDBusConnection>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/dbusmenu/DBusMenuExporter.h"
#include "platform/dbusmenu/LauncherEntry.h"
#include "shell/ShellHarness.h"
#include "support/DBusMenuClient.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::DBusMenuClient;
using test::titles;

const QStringList kDockTitles{"Browse Quillets", "Detach", "Vapelmode", "X Notes Color", "-", "Advanced", "-",
                              "About", "Support", "-", "Check for updates", "Preferences"};

class DockMenuControllerTest : public ::testing::Test {
 protected:
  test::ShellHarness h;
};

TEST_F(DockMenuControllerTest, TheDockMenuIsItsOwnSettingsMenuWithoutQuit) {
  auto statusMenu = h.makeMenu();
  DockMenuController dock(h.makeMenu());
  EXPECT_EQ(&dock.menu(), &dock.menuController().settingsMenu()) << "the settings menu itself, not a copy";
  EXPECT_EQ(titles(dock.menu()), kDockTitles);
  EXPECT_FALSE(dock.menu().actions().contains(dock.menuController().quitMenuItem()));
  // The status item's menu shares no item with the Dock's and keeps its Quit.
  EXPECT_EQ(titles(statusMenu->settingsMenu()).last(), "Quit");
  for (QAction* item : dock.menu().actions()) EXPECT_FALSE(statusMenu->settingsMenu().actions().contains(item));
}

TEST_F(DockMenuControllerTest, TheColourItemWaitsForAContextThenFollowsIt) {
  DockMenuController dock(h.makeMenu());
  QAction* colour = dock.menuController().noteColorMenuItem();
  EXPECT_EQ(colour->text(), "X Notes Color");
  EXPECT_FALSE(colour->isEnabled());
  h.bringToFront("org.example.Writer");
  EXPECT_EQ(colour->text(), "Writer Notes Color");
  EXPECT_TRUE(colour->isEnabled());
  h.preferences.setAttached(false);
  EXPECT_EQ(dock.menuController().detachAttachMenuItem()->text(), "Attach");
  EXPECT_TRUE(dock.menuController().vapelModeMenuItem()->isVisible());
}

// The Dock menu published as the application does it, read and clicked from another connection
// as a dock would.
class DockMenuBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
    ASSERT_TRUE(entry.setQuicklist(dock.menu()));
    client = std::make_unique<DBusMenuClient>(QDBusConnection::sessionBus().baseService(), entry.quicklistPath());
  }

  test::ShellHarness h;
  DockMenuController dock{h.makeMenu()};
  LauncherEntry entry{QLatin1String(DockMenuController::kDesktopFileName),
                      QLatin1String(DockMenuController::kLauncherEntryPath)};
  std::unique_ptr<DBusMenuClient> client;
};

bool containsLabel(const DBusMenuLayoutItem& item, const QString& label) { return DBusMenuClient::find(item, label); }

TEST_F(DockMenuBusTest, TheDockListsTheSettingsMenuWithoutQuitAndItsPreferencesItemAsksForThePreferences) {
  auto root = client->layout();
  ASSERT_TRUE(root);
  QStringList expected = kDockTitles;
  expected[2] = "Vapelmode (hidden)";  // attached: hidden, as in the menu
  EXPECT_EQ(DBusMenuClient::labels(*root), expected);
  EXPECT_FALSE(containsLabel(*root, "Quit"));
  const DBusMenuLayoutItem* colour = DBusMenuClient::find(*root, "X Notes Color");
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->properties.value("enabled"), QVariant(false));
  EXPECT_EQ(colour->properties.value("children-display"), QVariant("submenu"));
  const DBusMenuLayoutItem* advanced = DBusMenuClient::find(*root, "Advanced");
  ASSERT_TRUE(advanced);
  EXPECT_EQ(DBusMenuClient::labels(*advanced),
            QStringList({"Script Browser", "View Included Scripts Folder", "View Retrieval Scripts Folder",
                         "View Note Files Folder", "Debug Mode", "Install Scripts", "Badge Doctor"}));

  test::RecordingObserver requests(h.center, {"ShowPreferences", "ShowNoteBrowser"});
  const DBusMenuLayoutItem* preferences = DBusMenuClient::find(*root, "Preferences");
  ASSERT_TRUE(preferences);
  ASSERT_TRUE(client->click(preferences->id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !requests.names().isEmpty(); }, 5000));
  EXPECT_EQ(requests.names(), QStringList{"ShowPreferences"});

  // The status item's own menu still ends in Quit.
  auto statusMenu = h.makeMenu();
  EXPECT_EQ(titles(statusMenu->settingsMenu()).last(), "Quit");
}

TEST_F(DockMenuBusTest, AContextChangeRetitlesTheColourItemInTheExportedMenu) {
  ASSERT_TRUE(client->layout());  // a dock that has read the menu once
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "ItemsPropertiesUpdated", entry.quicklistPath()));
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "LayoutUpdated", entry.quicklistPath()));
  h.themes.setTheme("Green", "org.example.Writer");
  h.bringToFront("org.example.Writer");
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated"));
  EXPECT_TRUE(client->waitFor("LayoutUpdated")) << "the colour submenu was rebuilt";

  auto root = client->layout();
  ASSERT_TRUE(root);
  EXPECT_FALSE(containsLabel(*root, "X Notes Color"));
  const DBusMenuLayoutItem* colour = DBusMenuClient::find(*root, "Writer Notes Color");
  ASSERT_TRUE(colour);
  EXPECT_FALSE(colour->properties.contains("enabled")) << "enabled, the default";
  EXPECT_EQ(DBusMenuClient::labels(*colour),
            QStringList({"Yellow", "Purple (Default)", "White", "Blue", "Green", "Pink"}));
  QStringList checked;
  for (const auto& item : colour->children) {
    if (item.properties.value("toggle-state") == 1) checked << item.properties.value("label").toString();
    EXPECT_TRUE(item.properties.contains("icon-data")) << "the swatch";
  }
  EXPECT_EQ(checked, QStringList{"Green"});

  // Choosing a colour from the dock records it for the application.
  const DBusMenuLayoutItem* blue = DBusMenuClient::find(*colour, "Blue");
  ASSERT_TRUE(blue);
  ASSERT_TRUE(client->click(blue->id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return h.themes.themeNameFor("org.example.Writer") == "Blue"; }, 5000));
}

TEST_F(DockMenuBusTest, AFloodOfClicksOnSupportOpensTheSupportPageOnce) {
  auto root = client->layout();
  ASSERT_TRUE(root);
  const DBusMenuLayoutItem* support = DBusMenuClient::find(*root, "Support");
  ASSERT_TRUE(support);
  const QList<DBusMenuEvent> flood(500, DBusMenuEvent{support->id, "clicked", QDBusVariant(QVariant(0)), 0});
  const QDBusMessage reply = client->call("EventGroup", {QVariant::fromValue(flood)});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !h.desktop.opened.isEmpty(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(h.desktop.opened.size(), 1);
}

TEST_F(DockMenuBusTest, AColourCannotBeChosenFromTheDockWhileTheColourItemIsDisabled) {
  auto root = client->layout();
  ASSERT_TRUE(root);
  const DBusMenuLayoutItem* colour = DBusMenuClient::find(*root, "X Notes Color");
  ASSERT_TRUE(colour);
  ASSERT_EQ(colour->properties.value("enabled"), QVariant(false)) << "no application to colour yet";
  const DBusMenuLayoutItem* yellow = DBusMenuClient::find(*colour, "Yellow");
  ASSERT_TRUE(yellow);
  const QString before = h.themes.themeNameFor(QString());
  ASSERT_NE(before, "Yellow");
  EXPECT_TRUE(client->click(yellow->id));
  QTest::qWait(50);
  EXPECT_EQ(h.themes.themeNameFor(QString()), before) << "nothing recorded for no application";
}

}  // namespace
}  // namespace quillet
