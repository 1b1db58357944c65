#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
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

TEST(SingleInstanceTest, WithoutABusItRunsOnAlone) {
  SingleInstance alone(uniqueName(), QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_EQ(alone.claim(), SingleInstance::Role::NoBus);
}

}  // namespace
}  // namespace quillet
