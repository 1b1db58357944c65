#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// A name of its own per test, so that test processes running side by side never meet.
QString uniqueName() {
  return QStringLiteral("com.quilletapp.Test.I") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstanceTest, ALaterStartHandsOverToTheFirstAndStepsAside) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  const QString name = uniqueName();
  SingleInstance first(name);
  int activations = 0;
  first.setActivationHandler([&] { ++activations; });
  ASSERT_EQ(first.claim(), SingleInstance::Role::First);

  // The second start comes on a connection of its own, as another process would.
  QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
  {
    SingleInstance second(name, other);
    EXPECT_EQ(second.claim(), SingleInstance::Role::HandedOver);
  }
  QDeadlineTimer deadline(5000);
  while (activations == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(activations, 1);
  // The one that stepped aside left the name with the first.
  EXPECT_EQ(other.interface()->serviceOwner(name).value(), QDBusConnection::sessionBus().baseService());
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// Without a bus the lock file alone keeps a second instance away; it goes with its holder.
TEST(SingleInstanceTest, WithoutABusTheLockFileLetsOnlyOneRun) {
  const QString name = uniqueName();
  const QDBusConnection none(QStringLiteral("never-connected"));
  {
    SingleInstance first(name, none);
    EXPECT_EQ(first.claim(), SingleInstance::Role::NoBus);
    SingleInstance second(name, none);
    EXPECT_EQ(second.claim(), SingleInstance::Role::AlreadyRunning);
    // A start that has a bus finds no one there to hand over to, and steps aside as well.
    if (QDBusConnection::sessionBus().isConnected()) {
      SingleInstance withBus(name);
      EXPECT_EQ(withBus.claim(), SingleInstance::Role::AlreadyRunning);
      EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value());
    }
  }
  SingleInstance later(name, none);
  EXPECT_EQ(later.claim(), SingleInstance::Role::NoBus);
}

// What a later start asks before anything else: the lock is looked at, never kept, so the first
// start can still take it.
TEST(SingleInstanceTest, ALockHeldElsewhereIsSeenWithoutTakingIt) {
  const QString name = uniqueName();
  const QDBusConnection none(QStringLiteral("never-connected"));
  const QString lock = SingleInstance::lockFilePath(QDir::tempPath(), name);
  QFile::remove(lock);
  EXPECT_FALSE(SingleInstance::isHeldElsewhere(lock)) << "no lock file yet";
  EXPECT_FALSE(SingleInstance::isHeldElsewhere(QString()));
  {
    SingleInstance first(name, none, lock);
    ASSERT_EQ(first.claim(), SingleInstance::Role::NoBus);
    EXPECT_TRUE(SingleInstance::isHeldElsewhere(lock));
    EXPECT_TRUE(SingleInstance::isHeldElsewhere(lock)) << "asking took nothing away";
  }
  EXPECT_FALSE(SingleInstance::isHeldElsewhere(lock)) << "gone with its holder";
  SingleInstance later(name, none, lock);
  EXPECT_EQ(later.claim(), SingleInstance::Role::NoBus) << "asking left the lock free";
  QFile::remove(lock);
}

TEST(SingleInstanceTest, TheLockFileLiesInTheRuntimeFolderOrElseTheGivenOne) {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstance::lockFilePath(QStringLiteral("/data/q"), QStringLiteral("com.x")),
            QString::fromLocal8Bit(runtime) + QStringLiteral("/com.x.lock"));
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstance::lockFilePath(QStringLiteral("/data/q"), QStringLiteral("com.x")),
            QStringLiteral("/data/q/com.x.lock"));
  qputenv("XDG_RUNTIME_DIR", "relative");
  EXPECT_EQ(SingleInstance::lockFilePath(QStringLiteral("/data/q"), QStringLiteral("com.x")),
            QStringLiteral("/data/q/com.x.lock"));
  qputenv("XDG_RUNTIME_DIR", runtime);
}

}  // namespace
}  // namespace quillet
