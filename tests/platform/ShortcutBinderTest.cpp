/*
 * Drives ShortcutBinder with a fake grabber and a defaults domain in a temporary folder. A bound
 * key is followed: when its stored text changes, the binder lets the old chord go and tries to
 * grab the new one, and a press on the grabber runs the action. storeShortcut works the other way
 * round, trying the chord first and writing it only if it can be held, and otherwise returning a
 * Refusal. The grab count after each step shows that no chord is lost or left over.
 */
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
  // Binding a key with nothing stored is allowed; the binder waits for a value to appear.
  binder.bind(defaults, QStringLiteral("Shortcut"), [&] { ++fired; });
  EXPECT_EQ(grabber.grabCount(), 0u);  // nothing stored yet

  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+N"));
  EXPECT_TRUE(grabber.press(QStringLiteral("Ctrl+Alt+N")));
  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Meta+F5, Ctrl+X"));  // only the first chord
  EXPECT_FALSE(grabber.press(QStringLiteral("Ctrl+Alt+N")));
  EXPECT_TRUE(grabber.press(QStringLiteral("Meta+F5")));
  // Two of the three presses met a held chord; the one on the replaced chord ran nothing.
  EXPECT_EQ(fired, 2);

  // Empty text, a number and text that is no key sequence all count as no shortcut. The first of
  // them also has to release Meta+F5.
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
  // The fake looks chords up by modifiers and key combined into one integer. The chord is marked
  // before bind, so the very first attempt fails.
  grabber.taken[(Qt::CTRL | Qt::ALT | Qt::Key_N).toCombined()] = true;
  ShortcutBinder binder(grabber);
  // The capture starts before bind because the failure is logged during that call.
  test::LogCapture log;
  const auto binding = binder.bind(defaults, QStringLiteral("Shortcut"), [] {});
  EXPECT_TRUE(log.contains("could not be bound"));
  // The binding outlives its failed grab, so a new value is enough to try again without another
  // bind.
  defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+M"));
  EXPECT_EQ(grabber.grabCount(), 1u);
  binder.unbind(binding);
  EXPECT_EQ(grabber.grabCount(), 0u);
}

using Refusal = ShortcutBinder::Refusal;

// Two bound keys, "A" holding Ctrl+Alt+N and "B" holding Ctrl+Alt+B; Ctrl+Alt+T is another program's.
struct StoreHarness {
  // Member order matters: defaults needs the path of dir and binder needs grabber, so each is
  // built after what it uses and destroyed before it.
  QTemporaryDir dir;
  UserDefaults defaults{QStringLiteral("binder-test"), dir.path()};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  QStringList fired;
  StoreHarness() {
    grabber.taken[(Qt::CTRL | Qt::ALT | Qt::Key_T).toCombined()] = true;
    defaults.setString(QStringLiteral("A"), QStringLiteral("Ctrl+Alt+N"));
    defaults.setString(QStringLiteral("B"), QStringLiteral("Ctrl+Alt+B"));
    // Saved here so that the file already holds the old shortcuts. A refused row, which stores
    // nothing, can then still be checked against the disk.
    defaults.synchronize();
    binder.bind(defaults, QStringLiteral("A"), [this] { fired << "A"; });
    binder.bind(defaults, QStringLiteral("B"), [this] { fired << "B"; });
  }
  // The "(none)" keeps a missing key apart from a stored empty text, which is what clearing a
  // shortcut leaves.
  QString stored(const char* key) const { return defaults.stringForKey(QLatin1String(key)).value_or("(none)"); }
};

TEST(ShortcutBinderTest, AStoredShortcutIsHeldAtOnceARefusedOneLeavesTheOldOneStoredAndWorking) {
  const struct {
    const char* shortcut;
    Refusal refusal;
    const char* otherKey;
  } rows[] = {
      {"Ctrl+Alt+K", Refusal::None, ""},
      {"Meta+F5, Ctrl+X", Refusal::None, ""},  // a recorder's second chord is not a hot key's
      {"K", Refusal::NoModifier, ""},
      {"Shift+K", Refusal::NoModifier, ""},
      {"F5", Refusal::NoModifier, ""},
      {"Ctrl+Alt+T", Refusal::Taken, ""},
      {"Ctrl+Alt+B", Refusal::InUse, "B"},
      {"Ctrl+Alt+N", Refusal::None, ""},  // the one it has
  };
  for (const auto& row : rows) {
    // A fresh harness for each row keeps the grabs and stored values of one row out of the next.
    StoreHarness h;
    const QKeySequence shortcut = QKeySequence::fromString(QLatin1String(row.shortcut), QKeySequence::PortableText);
    const auto result = h.binder.storeShortcut(h.defaults, QStringLiteral("A"), shortcut);
    EXPECT_EQ(result.refusal, row.refusal) << row.shortcut;
    EXPECT_EQ(result.otherKey, QLatin1String(row.otherKey)) << row.shortcut;
    // Only the first chord counts: "Meta+F5, Ctrl+X" must end up stored and held as "Meta+F5".
    const QString chord = QKeySequence(shortcut[0]).toString(QKeySequence::PortableText);
    const QString holds = result.stored() ? chord : QStringLiteral("Ctrl+Alt+N");
    EXPECT_EQ(h.stored("A"), holds) << row.shortcut;
    EXPECT_TRUE(h.grabber.press(holds)) << row.shortcut;
    // The row that stores Ctrl+Alt+N again succeeds without changing the chord, so the old one is
    // expected to be gone only when the new one differs.
    if (result.stored() && holds != "Ctrl+Alt+N") EXPECT_FALSE(h.grabber.press("Ctrl+Alt+N")) << row.shortcut;
    // One grab for A and one for B, whether the chord was replaced or refused; a trial grab must
    // not stay behind.
    EXPECT_EQ(h.grabber.grabCount(), 2u) << row.shortcut;
    EXPECT_EQ(h.fired, QStringList{"A"}) << row.shortcut;
    // On disk too, for the next start.
    EXPECT_EQ(UserDefaults::persistentDomain(QStringLiteral("binder-test"), h.dir.path())->value("A").toString(), holds);
  }
}

TEST(ShortcutBinderTest, AClearedShortcutIsStoredAsNoneAndLetsTheKeyGo) {
  StoreHarness h;
  EXPECT_TRUE(h.binder.storeShortcut(h.defaults, QStringLiteral("A"), QKeySequence()).stored());
  // The key stays in the defaults with empty text; had it been removed, this would read "(none)".
  EXPECT_EQ(h.stored("A"), QString());
  EXPECT_FALSE(h.grabber.press("Ctrl+Alt+N"));
  EXPECT_EQ(h.grabber.grabCount(), 1u);
  // Then the chord is free for the other key.
  EXPECT_TRUE(h.binder.storeShortcut(h.defaults, QStringLiteral("B"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)).stored());
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+N"));
  EXPECT_EQ(h.fired, QStringList{"B"});
}

TEST(ShortcutBinderTest, AShortcutThatWasNeverBoundIsTriedAgainWhenRecordedOnceMore) {
  StoreHarness h;
  h.defaults.setString(QStringLiteral("A"), QStringLiteral("Ctrl+Alt+T"));  // taken: not held
  EXPECT_EQ(h.stored("A"), "Ctrl+Alt+T");
  // The text equals what is already stored, yet it must not pass as unchanged: the chord is not
  // held, so it is tried again. Ctrl+Alt+N in the table above succeeds because A does hold it.
  const auto result = h.binder.storeShortcut(h.defaults, QStringLiteral("A"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
  EXPECT_EQ(result.refusal, Refusal::Taken) << "recording it again says why it does nothing";
}

TEST(ShortcutBinderTest, AKeyNobodyActsOnIsStoredOnlyWhenItsShortcutCouldBeHeld) {
  StoreHarness h;
  // No action is bound to C, so the chord is grabbed only to learn whether it could be held. The
  // count of 2 below is still just A and B.
  EXPECT_TRUE(h.binder.storeShortcut(h.defaults, QStringLiteral("C"), QKeySequence(Qt::META | Qt::Key_J)).stored());
  EXPECT_EQ(h.stored("C"), "Meta+J");
  EXPECT_EQ(h.grabber.grabCount(), 2u) << "the trial grab is let go";
  EXPECT_EQ(h.binder.storeShortcut(h.defaults, QStringLiteral("C"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)).refusal,
            Refusal::Taken);
  EXPECT_EQ(h.stored("C"), "Meta+J");
}

TEST(ShortcutBinderTest, AChordStoredUnderTwoKeysIsBoundForTheFirstOnly) {
  StoreHarness h;
  test::LogCapture log;
  h.defaults.setString(QStringLiteral("B"), QStringLiteral("Ctrl+Alt+N"));
  EXPECT_TRUE(log.contains("is already the shortcut for A"));
  // B let go of Ctrl+Alt+B when its text changed and got nothing in exchange, so A's grab is the
  // only one left.
  EXPECT_EQ(h.grabber.grabCount(), 1u);
  ASSERT_TRUE(h.grabber.press("Ctrl+Alt+N"));
  EXPECT_EQ(h.fired, QStringList{"A"});
  // Once A has another chord, B's turn comes with its next change.
  h.defaults.setString(QStringLiteral("A"), QStringLiteral("Ctrl+Alt+K"));
  h.defaults.setString(QStringLiteral("B"), QStringLiteral("Ctrl+Alt+B"));
  EXPECT_EQ(h.grabber.grabCount(), 2u);
}

TEST(ShortcutBinderTest, AStoredShortcutWithoutCtrlAltOrMetaIsNotBound) {
  QTemporaryDir dir;
  UserDefaults defaults(QStringLiteral("binder-test"), dir.path());
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder(grabber);
  test::LogCapture log;
  for (const char* plain : {"A", "Shift+A", "F5"}) {
    defaults.setString(QStringLiteral("Shortcut"), QLatin1String(plain));
    // From the second pass on, a binding from an earlier pass sees the new text before this call
    // reads it, so both following a change and binding to an existing value are covered.
    binder.bind(defaults, QStringLiteral("Shortcut"), [] {});
    EXPECT_EQ(grabber.grabCount(), 0u) << plain;
  }
  EXPECT_TRUE(log.contains("has no Ctrl, Alt or Meta"));
}

}  // namespace
}  // namespace quillet
