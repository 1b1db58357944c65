/*
 * Drives the recorder view with key, mouse and focus events and checks what the defaults hold,
 * what the view shows and which hot keys fire. A chord typed into the editor ends in a stored or a
 * refused signal, which the harness counts with spies. A stored one replaces the old text in the
 * defaults and the old grab; a refused one leaves both as they were. Pressing a key on the fake
 * grabber plays the part of the display delivering a grabbed key, and returns whether it was
 * grabbed.
 */
#include "platform/hotkeys/ShortcutRecorderView.h"

#include <QKeySequenceEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/foundation/UserDefaults.h"

namespace quillet {
namespace {

using Refusal = ShortcutBinder::Refusal;

// A recorder on key "Shortcut", which the binder ties to an action; Ctrl+Alt+N is stored.
struct RecorderHarness {
  // The order of the members matters: defaults needs the folder's path, the binder needs the
  // grabber and the spies need the view. Destruction runs backwards, so the view goes before the
  // binder and defaults it is associated with.
  QTemporaryDir dir;
  UserDefaults defaults{QStringLiteral("recorder-test"), dir.path()};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  int fired = 0;
  ShortcutRecorderView view;
  QSignalSpy stored{&view, &ShortcutRecorderView::shortcutStored};
  QSignalSpy refused{&view, &ShortcutRecorderView::shortcutRefused};

  RecorderHarness() {
    defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Ctrl+Alt+N"));
    binder.bind(defaults, QStringLiteral("Shortcut"), [this] { ++fired; });
    view.associate(defaults, QStringLiteral("Shortcut"), binder);
    view.show();
    view.editor()->setFocus();
  }
  // "(none)" tells a key that is missing from one that holds an empty text, which is what the
  // clear button stores.
  QString storedText() const { return defaults.stringForKey(QStringLiteral("Shortcut")).value_or("(none)"); }
  QString shown() const { return view.shownShortcut().toString(QKeySequence::PortableText); }
  // Types into the field itself, unlike grabber.press, which bypasses it.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(view.editor(), key, modifiers); }
};

TEST(ShortcutRecorderViewTest, ShowsTheStoredShortcutAndWhatIsStoredLater) {
  RecorderHarness h;
  EXPECT_EQ(h.shown(), "Ctrl+Alt+N");
  // Written straight to the defaults, so the view has to notice a change it did not make.
  h.defaults.setString(QStringLiteral("Shortcut"), QStringLiteral("Meta+J"));
  EXPECT_EQ(h.shown(), "Meta+J");
  h.defaults.setObject(QStringLiteral("Shortcut"), 42);  // not a shortcut: none shown
  EXPECT_EQ(h.shown(), QString());
}

TEST(ShortcutRecorderViewTest, TheFirstChordPressedIsStoredAndBoundAtOnceAndTheNextPressStartsAnew) {
  RecorderHarness h;
  h.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(h.storedText(), "Ctrl+Alt+K") << "stored without waiting for the editor to finish";
  EXPECT_EQ(h.shown(), "Ctrl+Alt+K");
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+K"));
  EXPECT_FALSE(h.grabber.press("Ctrl+Alt+N"));
  // Only the Ctrl+Alt+K press counts; the old Ctrl+Alt+N was no longer grabbed and ran nothing.
  EXPECT_EQ(h.fired, 1);

  // QKeySequenceEdit can collect several chords into one sequence; going on from the last press
  // would give "Ctrl+Alt+K, Ctrl+Alt+L".
  h.press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(h.storedText(), "Ctrl+Alt+L") << "a new shortcut, not a second chord";
  EXPECT_EQ(h.stored.count(), 2);
  EXPECT_EQ(h.refused.count(), 0);
}

TEST(ShortcutRecorderViewTest, TheClearButtonStoresNoShortcutAndTheKeyIsLetGo) {
  RecorderHarness h;
  QTest::mouseClick(h.view.clearButton(), Qt::LeftButton);
  EXPECT_EQ(h.storedText(), QString());
  EXPECT_EQ(h.shown(), QString());
  EXPECT_EQ(h.grabber.grabCount(), 0u);
  EXPECT_EQ(h.stored.count(), 1);
}

TEST(ShortcutRecorderViewTest, ARefusedShortcutIsReportedAndTheStoredOneStaysShownAndWorking) {
  // Shift+Escape is refused as having no modifier: Shift alone does not count as one here.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Refusal refusal;
  } rows[] = {
      {Qt::Key_K, Qt::NoModifier, Refusal::NoModifier},
      {Qt::Key_Escape, Qt::ShiftModifier, Refusal::NoModifier},
      {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, Refusal::Taken},
  };
  for (const auto& row : rows) {
    RecorderHarness h;
    // The map is keyed by modifiers and key packed into one int. It is set for each row but
    // matters only to the Ctrl+Alt+T one.
    h.grabber.taken[(Qt::CTRL | Qt::ALT | Qt::Key_T).toCombined()] = true;
    h.press(row.key, row.modifiers);
    ASSERT_EQ(h.refused.count(), 1) << row.key;
    // The signal carries the chord, the reason and, third, the name of the setting that already
    // uses it.
    EXPECT_EQ(h.refused[0][1].value<Refusal>(), row.refusal) << row.key;
    EXPECT_EQ(h.refused[0][0].value<QKeySequence>(), QKeySequence(QKeyCombination(row.modifiers, row.key)));
    EXPECT_EQ(h.storedText(), "Ctrl+Alt+N") << row.key;
    EXPECT_EQ(h.shown(), "Ctrl+Alt+N") << row.key;
    EXPECT_TRUE(h.grabber.press("Ctrl+Alt+N"));
    EXPECT_EQ(h.stored.count(), 0);
  }
}

// Escape and Ctrl+W are no shortcuts to record: they are left to the window around the field,
// which closes on them.
TEST(ShortcutRecorderViewTest, TheWindowsCloseKeysAreLeftToTheWindow) {
  for (const QKeyCombination chord : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    SCOPED_TRACE(QKeySequence(chord).toString().toStdString());
    RecorderHarness h;
    // Qt offers a key to the focused widget in this event before it tries shortcuts; accepting it
    // would turn the key into an ordinary press for the field.
    QKeyEvent override(QEvent::ShortcutOverride, chord.key(), chord.keyboardModifiers());
    QCoreApplication::sendEvent(h.view.editor(), &override);
    EXPECT_FALSE(override.isAccepted()) << "the field would keep the key from the window's shortcut";
    h.press(chord.key(), chord.keyboardModifiers());
    EXPECT_EQ(h.refused.count(), 0);
    EXPECT_EQ(h.stored.count(), 0);
    EXPECT_EQ(h.storedText(), "Ctrl+Alt+N");
  }
}

TEST(ShortcutRecorderViewTest, WhileTheFieldHasTheKeyboardOurOwnHotKeysAreRecordedNotRun) {
  RecorderHarness h;
  int otherFired = 0;
  h.defaults.setString(QStringLiteral("Other"), QStringLiteral("Ctrl+Alt+O"));
  h.binder.bind(h.defaults, QStringLiteral("Other"), [&] { ++otherFired; });
  // Sent straight to the editor, so the test does not depend on the window really becoming active.
  const auto focus = [&](QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(h.view.editor(), &event);
  };
  focus(QEvent::FocusIn);
  // The display hands these presses to our grabs, never to the field.
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+O"));
  EXPECT_EQ(otherFired, 0);
  // The grabbed press was taken as a recording: Ctrl+Alt+O already belongs to "Other", so it is
  // refused instead of running that action.
  ASSERT_EQ(h.refused.count(), 1);
  EXPECT_EQ(h.refused[0][1].value<Refusal>(), Refusal::InUse);
  EXPECT_EQ(h.refused[0][2].toString(), "Other");
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+N"));  // its own shortcut again: kept
  EXPECT_EQ(h.fired, 0);
  EXPECT_EQ(h.storedText(), "Ctrl+Alt+N");

  focus(QEvent::FocusOut);
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+O"));
  EXPECT_TRUE(h.grabber.press("Ctrl+Alt+N"));
  // Both counts were still 0 when the focus left, so each action ran just once, from the presses
  // after it.
  EXPECT_EQ(otherFired, 1);
  EXPECT_EQ(h.fired, 1);
}

TEST(ShortcutRecorderViewTest, ModifiersAloneStoreNothingAndTheStoredShortcutComesBack) {
  RecorderHarness h;
  QTest::keyPress(h.view.editor(), Qt::Key_Control, Qt::ControlModifier);
  // Control is already up when its release is reported, hence no modifier.
  QTest::keyRelease(h.view.editor(), Qt::Key_Control, Qt::NoModifier);
  // The editor ends such a recording on its own a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return h.shown() == "Ctrl+Alt+N"; }, 3000)) << h.shown().toStdString();
  EXPECT_EQ(h.storedText(), "Ctrl+Alt+N");
  // A sum of zero rules out both signals: giving up on a recording is neither a store nor a
  // refusal.
  EXPECT_EQ(h.stored.count() + h.refused.count(), 0);
}

}  // namespace
}  // namespace quillet
