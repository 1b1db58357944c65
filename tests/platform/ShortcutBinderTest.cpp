#include "platform/hotkeys/ShortcutBinder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(ShortcutBinderTest, FollowsTheStoredShortcut) {
  QTemporaryDir dir;
  UserDefaults defaults(QStringLiteral("binder-test"), dir.path());
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder(grabber);
  int fired = 0;
  binder.bind(defaults, QStringLiteral("Shortcut"), [&] { ++fired; });
  EXPECT_EQ(grabber.grabCount(), 0u);  // nothing stored yet

  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+N"));
  EXPECT_TRUE(grabber.press(QStringLiteral("Ctrl+Alt+N")));
  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Meta+F5, Ctrl+X"));  // only the first chord
  EXPECT_FALSE(grabber.press(QStringLiteral("Ctrl+Alt+N")));
  EXPECT_TRUE(grabber.press(QStringLiteral("Meta+F5")));
  EXPECT_EQ(fired, 2);

  for (const QVariant& none : {QVariant(QString()), QVariant(42), QVariant(QStringLiteral("Ctrl+Nonsense+"))}) {
    defaults.setObject(QStringLiteral("Shortcut"), none);
    EXPECT_EQ(grabber.grabCount(), 0u) << none.toString().toStdString();
  }
}

TEST(ShortcutBinderTest, AChordTakenByAnotherProgramIsLoggedAndRetriedWhenItChanges) {
  QTemporaryDir dir;
  UserDefaults defaults(QStringLiteral("binder-test"), dir.path());
  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+N"));
  FakeHotkeyGrabber grabber;
  grabber.taken[(Qt::CTRL | Qt::ALT | Qt::Key_N).toCombined()] = true;
  ShortcutBinder binder(grabber);
  test::LogCapture log;
  const auto binding = binder.bind(defaults, QStringLiteral("Shortcut"), [] {});
  EXPECT_TRUE(log.contains("could not be bound"));
  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+M"));
  EXPECT_EQ(grabber.grabCount(), 1u);
  binder.unbind(binding);
  EXPECT_EQ(grabber.grabCount(), 0u);
}

}  // namespace
}  // namespace quillet
