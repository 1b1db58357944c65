/*
 * Checks that named notifications travel between connections and processes over the D-Bus session
 * bus, and that a missing bus is survivable. One test watches the bus from outside through
 * dbus-monitor, another uses two connections within this process, and the last exercises the
 * in-memory fake. The two that need a real bus skip themselves when no session bus address is set.
 */
#include "platform/distributed/DBusDistributedCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/distributed/FakeDistributedCenter.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

TEST(DBusDistributedCenter, ReachesAnotherProcessOnTheSessionBus) {
  if (!haveSessionBus()) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
  const QString monitorProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-monitor"));
  ASSERT_FALSE(monitorProgram.isEmpty()) << "dbus-monitor is not installed";

  QProcess monitor;
  // Error output is merged into the text read below, so a complaint from the monitor shows up in
  // the failure message.
  monitor.setProcessChannelMode(QProcess::MergedChannels);
  monitor.start(monitorProgram, {QStringLiteral("--session"),
                                 QStringLiteral("type='signal',interface='%1'").arg(DistributedCenter::kInterface)});
  ASSERT_TRUE(monitor.waitForStarted(5000));

  DBusDistributedCenter center;
  ASSERT_TRUE(center.isConnected());
  // The monitor may still be registering its match rule: post until it has seen one.
  QByteArray seen;
  // A signal sent before the monitor listens is lost to it, hence the repeated posts. Each round
  // waits at most 100 ms for output, so the loop gives up after about ten seconds. Output is
  // accumulated because one message may arrive in pieces.
  for (int attempt = 0; attempt < 100 && !seen.contains("QuilletChangedNote"); ++attempt) {
    center.post(QStringLiteral("QuilletChangedNote"));
    monitor.waitForReadyRead(100);
    seen += monitor.readAll();
  }
  monitor.kill();
  monitor.waitForFinished(5000);

  EXPECT_TRUE(seen.contains("path=/com/quilletapp/DistributedNotifications; "
                            "interface=com.quilletapp.DistributedNotifications; member=Posted"))
      << seen.toStdString();
  EXPECT_TRUE(seen.contains("string \"QuilletChangedNote\"")) << seen.toStdString();
}

TEST(DBusDistributedCenter, ObserversHearPostsFromAnyConnection) {
  if (!haveSessionBus()) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
  // Separately named connections make the listener and the poster two different peers on the bus,
  // so the signal has to go through it to be heard.
  DBusDistributedCenter listener(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener")));
  DBusDistributedCenter poster(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("poster")));
  // Names of this process only: other tests post on the same bus at the same time.
  const QString mine = QStringLiteral("QuilletTest%1").arg(QCoreApplication::applicationPid());
  const QString other = mine + QStringLiteral("Other");
  QStringList heard;
  listener.addObserver(mine, [&](const QString& name) { heard << name; });
  const auto removed = listener.addObserver(other, [&](const QString& name) { heard << name; });
  listener.removeObserver(removed);

  // The unobserved name goes first: were its observer still registered, it would be heard before
  // the second name and the list would differ.
  poster.post(other);
  poster.post(mine);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
  // The first arrival ends the wait above; this extra time lets a duplicate or unwanted delivery
  // turn up before the list is compared.
  QTest::qWait(50);
  EXPECT_EQ(heard, QStringList{mine});
}

TEST(DBusDistributedCenter, WithoutABusLogsAndCarriesOn) {
  // Nothing listens at this socket path, so the connection is made but never connected. Posting
  // and observing must then return normally and leave a message in the log.
  DBusDistributedCenter center(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quillet-bus"), QStringLiteral("nobus")));
  EXPECT_FALSE(center.isConnected());
  test::LogCapture log;
  center.post(QStringLiteral("QuilletChangedNote"));
  center.post(QStringLiteral("QuilletChangedNote"));
  center.addObserver(QStringLiteral("QuilletChangedNote"), [](const QString&) {});
  EXPECT_TRUE(log.contains("no D-Bus session bus"));
}

TEST(FakeDistributedCenter, RecordsPostsAndDeliversThem) {
  FakeDistributedCenter center;
  QStringList heard;
  // Declared before the registration because the handler captures it by reference and reads it
  // only when called, after the token has been assigned.
  DistributedCenter::Token self = 0;
  self = center.addObserver(QStringLiteral("A"), [&](const QString& name) {
    heard << name;
    center.removeObserver(self);
  });
  // The handler removes itself during the first delivery, so the second A is recorded but not
  // heard. B is recorded although it has no observer.
  center.post(QStringLiteral("A"));
  center.post(QStringLiteral("A"));
  center.post(QStringLiteral("B"));
  EXPECT_EQ(center.posted(), (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(heard, QStringList{QStringLiteral("A")});
}

}  // namespace
}  // namespace quillet
