/*
 * Plays the dock's side of a launcher entry over a real session bus. The fixture builds a two-item
 * menu and a client that subscribes first; each bus test then creates an entry, hands it the menu,
 * waits for the signal and follows the object path in it back to the menu. Subscribing has to come
 * before setQuicklist, since a bus does not keep signals for late listeners. The last test needs
 * no bus: it gives the entry a dead connection and checks that failure is reported and logged.
 */
#include "platform/dbusmenu/LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/dbusmenu/DBusMenuExporter.h"
#include "support/DBusMenuClient.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::DBusMenuClient;

// Looks only at the environment variable and opens no connection, so a stale address still counts
// as a bus and fails later, in SetUp.
bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

// What a dock takes from an Update signal: the application and the quicklist's object path.
struct Update {
  QString appURI;
  QString quicklist;
};
Update updateIn(const QDBusMessage& signal) {
  // A map inside a received message arrives still marshalled as a QDBusArgument, so it takes
  // qdbus_cast to unpack it. Without a "quicklist" entry the path comes out empty.
  const QVariantMap properties = qdbus_cast<QVariantMap>(signal.arguments().at(1));
  return {signal.arguments().at(0).toString(), properties.value("quicklist").value<QDBusObjectPath>().path()};
}

class LauncherEntryBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveSessionBus()) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
    menu.addAction(QStringLiteral("Browse"));
    menu.addAction(QStringLiteral("Preferences"));
    // The dock listens to every sender; this one hears only this process, as tests run side by side.
    dock = std::make_unique<DBusMenuClient>(QDBusConnection::sessionBus().baseService(), QString());
    ASSERT_TRUE(dock->subscribe(LauncherEntry::kInterface, LauncherEntry::kMember));
  }

  QMenu menu;
  std::unique_ptr<DBusMenuClient> dock;
};

TEST_F(LauncherEntryBusTest, TheDockHearsWhichMenuBelongsToTheApplicationAndReadsIt) {
  LauncherEntry entry(QStringLiteral("org.example.App.desktop"), QStringLiteral("/test/LauncherEntry"));
  EXPECT_EQ(entry.appURI(), "application://org.example.App.desktop");
  ASSERT_TRUE(entry.setQuicklist(menu));
  ASSERT_TRUE(dock->waitFor(LauncherEntry::kMember));
  const QDBusMessage signal = dock->heard(LauncherEntry::kMember).at(0);
  EXPECT_EQ(signal.path(), "/test/LauncherEntry");
  EXPECT_EQ(signal.signature(), "sa{sv}");
  const Update update = updateIn(signal);
  EXPECT_EQ(update.appURI, "application://org.example.App.desktop");
  EXPECT_EQ(update.quicklist, entry.quicklistPath());
  const QVariantMap properties = qdbus_cast<QVariantMap>(signal.arguments().at(1));
  // userType() tells a real object path from a plain string holding the same text.
  EXPECT_EQ(properties.value("quicklist").userType(), qMetaTypeId<QDBusObjectPath>()) << "sent as an object path";

  // The dock asks the signal's sender for the menu at that path.
  DBusMenuClient reader(signal.service(), update.quicklist);
  auto root = reader.layout();
  ASSERT_TRUE(root);
  EXPECT_EQ(DBusMenuClient::labels(*root), QStringList({"Browse", "Preferences"}));
}

TEST_F(LauncherEntryBusTest, ADockThatStartsLaterIsToldAgain) {
  LauncherEntry entry(QStringLiteral("org.example.App.desktop"), QStringLiteral("/test/LauncherEntry"));
  ASSERT_TRUE(entry.setQuicklist(menu));
  ASSERT_TRUE(dock->waitFor(LauncherEntry::kMember));

  QDBusConnectionInterface* bus = dock->connection().interface();
  ASSERT_TRUE(bus);
  // Owning the dock's well-known name is how the test acts out a dock starting up.
  const auto claimed = bus->registerService(LauncherEntry::kDockService, QDBusConnectionInterface::QueueService);
  ASSERT_TRUE(claimed.isValid()) << claimed.error().message().toStdString();
  // The signal from setQuicklist was already heard above, so a wait for just one would prove
  // nothing.
  EXPECT_TRUE(dock->waitFor(LauncherEntry::kMember, 2)) << "the dock taking its name hears the entry again";
  EXPECT_EQ(updateIn(dock->heard(LauncherEntry::kMember).last()).quicklist, entry.quicklistPath());
  // The session bus connection outlives this test, so the name has to be given back by hand.
  bus->unregisterService(LauncherEntry::kDockService);
}

TEST(LauncherEntryTest, WithoutABusLogsAndCarriesOn) {
  QMenu menu;
  test::LogCapture log;
  // Nothing listens at this socket path, so the connection is never established. Its own name,
  // "nobus", keeps it apart from the shared session bus connection.
  LauncherEntry entry(
      QStringLiteral("org.example.App.desktop"), QStringLiteral("/test/LauncherEntry"),
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quillet-bus"), QStringLiteral("nobus")));
  EXPECT_FALSE(entry.setQuicklist(menu));
  EXPECT_FALSE(entry.announce());
  EXPECT_TRUE(log.contains("no D-Bus session bus"));
  ASSERT_TRUE(entry.quicklist());
  EXPECT_FALSE(entry.quicklist()->isExported());
}

}  // namespace
}  // namespace quillet
