#include "shell/DockMenuController.h"

#include <QDBusConnection>
#include <QMenu>
#include <functional>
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

// Lists hidden items too. The bus test replaces entry 2, Vapelmode, by its position, so an item
// added before it moves that index as well.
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
  // Looked up by pointer and not by title, so a Quit item under another text would be found too.
  EXPECT_FALSE(dock.menu().actions().contains(dock.menuController().quitMenuItem()));
  // The status item's menu shares no item with the Dock's and keeps its Quit.
  EXPECT_EQ(titles(statusMenu->settingsMenu()).last(), "Quit");
  // Equal titles in the two menus are fine; the same QAction in both is not.
  for (QAction* item : dock.menu().actions()) EXPECT_FALSE(statusMenu->settingsMenu().actions().contains(item));
}

TEST_F(DockMenuControllerTest, TheColourItemWaitsForAContextThenFollowsIt) {
  DockMenuController dock(h.makeMenu());
  QAction* colour = dock.menuController().noteColorMenuItem();
  EXPECT_EQ(colour->text(), "X Notes Color");
  EXPECT_FALSE(colour->isEnabled());
  // No wait follows: the item has to be retitled and enabled by the time this call returns.
  h.bringToFront("org.example.Writer");
  EXPECT_EQ(colour->text(), "Writer Notes Color");
  EXPECT_TRUE(colour->isEnabled());
  // Detaching turns the item's title from Detach to Attach and brings out Vapelmode, which is
  // hidden while attached.
  h.preferences.setAttached(false);
  EXPECT_EQ(dock.menuController().detachAttachMenuItem()->text(), "Attach");
  EXPECT_TRUE(dock.menuController().vapelModeMenuItem()->isVisible());
}

// The Dock menu published as the application does it, read and clicked from another connection
// as a dock would.
class DockMenuBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp and the test body does not run, so no test meets a null client.
    // The members are constructed before this check, even where there is no bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
    ASSERT_TRUE(entry.setQuicklist(dock.menu()));
    // The service is this process's own unique bus name, so the client talks back to the menu
    // exported just above.
    client = std::make_unique<DBusMenuClient>(QDBusConnection::sessionBus().baseService(), entry.quicklistPath());
  }

  // The order of the members matters: the harness makes the menu that dock takes, and destruction
  // runs backwards, so the client and the entry go before the menu they use.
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
  // A hidden item stays in the exported layout, and labels marks it instead of dropping it.
  expected[2] = "Vapelmode (hidden)";  // attached: hidden, as in the menu
  EXPECT_EQ(DBusMenuClient::labels(*root), expected);
  EXPECT_FALSE(containsLabel(*root, "Quit"));
  const DBusMenuLayoutItem* colour = DBusMenuClient::find(*root, "X Notes Color");
  ASSERT_TRUE(colour);
  // Disabled is sent as a property, while enabled, being the default, is left out; the next test
  // checks that side.
  EXPECT_EQ(colour->properties.value("enabled"), QVariant(false));
  EXPECT_EQ(colour->properties.value("children-display"), QVariant("submenu"));
  const DBusMenuLayoutItem* advanced = DBusMenuClient::find(*root, "Advanced");
  ASSERT_TRUE(advanced);
  EXPECT_EQ(DBusMenuClient::labels(*advanced),
            QStringList({"Script Browser", "View Included Scripts Folder", "View Retrieval Scripts Folder",
                         "View Note Files Folder", "Debug Mode", "Install Scripts", "Badge Doctor"}));

  // Observes before the click, and listens for a second request too, so that a click wired to the
  // wrong item shows up in the names.
  test::RecordingObserver requests(h.center, {"ShowPreferences", "ShowNoteBrowser"});
  const DBusMenuLayoutItem* preferences = DBusMenuClient::find(*root, "Preferences");
  ASSERT_TRUE(preferences);
  ASSERT_TRUE(client->click(preferences->id));
  // The click travels over the bus, so the event loop has to run before the request can arrive.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !requests.names().isEmpty(); }, 5000));
  EXPECT_EQ(requests.names(), QStringList{"ShowPreferences"});

  // The status item's own menu still ends in Quit.
  auto statusMenu = h.makeMenu();
  EXPECT_EQ(titles(statusMenu->settingsMenu()).last(), "Quit");
}

// A dock keeps the ids it read while the application runs again: the new run's menu answers them
// before the dock reads its layout anew.
TEST_F(DockMenuBusTest, AfterARestartTheDockMayClickAnItemBeforeReadingTheMenu) {
  const QString path = QStringLiteral("/test/Restarted/LauncherEntry");
  auto run = [&](const std::function<void(LauncherEntry&, DBusMenuClient&)>& use) {
    DockMenuController again(h.makeMenu());
    LauncherEntry published(QLatin1String(DockMenuController::kDesktopFileName), path);
    ASSERT_TRUE(published.setQuicklist(again.menu()));
    DBusMenuClient dock(QDBusConnection::sessionBus().baseService(), published.quicklistPath());
    use(published, dock);
  };
  QMap<QString, int> idsByLabel;
  run([&](LauncherEntry&, DBusMenuClient& dock) {
    auto root = dock.layout();
    ASSERT_TRUE(root);
    for (const char* label : {"Preferences", "Badge Doctor", "Yellow"}) {
      const DBusMenuLayoutItem* item = DBusMenuClient::find(*root, QLatin1String(label));
      ASSERT_TRUE(item) << label;
      idsByLabel.insert(QLatin1String(label), item->id);
    }
  });
  ASSERT_EQ(idsByLabel.size(), 3);

  test::RecordingObserver requests(h.center, {"ShowPreferences", "ShowBadgeDoctor"});
  run([&](LauncherEntry&, DBusMenuClient& dock) {
    EXPECT_TRUE(dock.click(idsByLabel.value("Preferences")));
    EXPECT_TRUE(dock.click(idsByLabel.value("Badge Doctor")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.names().size() == 2; }, 5000));
    EXPECT_EQ(requests.names(), QStringList({"ShowPreferences", "ShowBadgeDoctor"}));
    // And the ids are those the new run's layout shows.
    auto root = dock.layout();
    ASSERT_TRUE(root);
    for (auto it = idsByLabel.constBegin(); it != idsByLabel.constEnd(); ++it) {
      const DBusMenuLayoutItem* item = DBusMenuClient::find(*root, it.key());
      ASSERT_TRUE(item);
      EXPECT_EQ(item->id, it.value()) << it.key().toStdString();
    }
  });
}

// The ids of the colour item and of its submenu's items, in order.
QList<int> colourIds(const DBusMenuLayoutItem& root, const QString& title) {
  const DBusMenuLayoutItem* colour = DBusMenuClient::find(root, title);
  if (!colour) return {};
  QList<int> ids{colour->id};
  for (const auto& item : colour->children) ids << item.id;
  return ids;
}

TEST_F(DockMenuBusTest, AContextChangeRetitlesTheColourItemInTheExportedMenu) {
  auto before = client->layout();  // a dock that has read the menu once
  ASSERT_TRUE(before);
  const QList<int> ids = colourIds(*before, "X Notes Color");
  ASSERT_EQ(ids.size(), 7);
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "ItemsPropertiesUpdated", entry.quicklistPath()));
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "LayoutUpdated", entry.quicklistPath()));
  h.themes.setTheme("Green", "org.example.Writer");
  h.bringToFront("org.example.Writer");
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated"));
  ASSERT_TRUE(client->layout());  // a round trip: whatever the switch sent has arrived
  QTest::qWait(50);
  // One signal with the new title, enabling and check mark; the menu's shape did not change.
  EXPECT_EQ(client->heard("ItemsPropertiesUpdated").size(), 1);
  EXPECT_EQ(client->heard("LayoutUpdated").size(), 0);
  QMap<int, QVariantMap> told;
  for (const DBusMenuItem& item : qdbus_cast<QList<DBusMenuItem>>(client->heard("ItemsPropertiesUpdated").at(0).arguments().at(0))) {
    told.insert(item.id, item.properties);
  }
  EXPECT_EQ(told.value(ids[0]).value("label"), QVariant("Writer Notes Color"));
  EXPECT_EQ(told.value(ids[5]).value("toggle-state"), QVariant(1)) << "Green";

  // The dock opens the submenu: nothing to read again, and every item keeps its id.
  const QDBusMessage shown = client->call("AboutToShow", {ids[0]});
  ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
  EXPECT_FALSE(shown.arguments().at(0).toBool());
  h.bringToFront("org.example.Reader");
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated", 2));
  auto afterReader = client->layout();
  ASSERT_TRUE(afterReader);
  EXPECT_EQ(colourIds(*afterReader, "Reader Notes Color"), ids);
  h.bringToFront("org.example.Writer");
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated", 3));
  QTest::qWait(50);
  EXPECT_EQ(client->heard("LayoutUpdated").size(), 0);

  auto root = client->layout();
  ASSERT_TRUE(root);
  EXPECT_FALSE(containsLabel(*root, "X Notes Color"));
  EXPECT_EQ(colourIds(*root, "Writer Notes Color"), ids);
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
