// The five global shortcuts that the preferences bind while they are created.
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "platform/fake/FakeWorkspace.h"

namespace quillet {
namespace {

using Keys = PreferencesManager::DefaultsKeys;

// The base harness, with its preferences, is complete before these members and the constructor
// body run. The chords are therefore stored after binding and take effect through the change of
// the defaults. The workspace and observer are shared because the shortcut actions look them up
// there.
struct ShortcutHarness : test::ContextHarness {
  FakeWorkspace workspaceActions;
  ScopedShared<Workspace> sharedWorkspace{workspaceActions};
  ScopedShared<ContextObserver> sharedObserver{observer};
  test::RecordingObserver posted{center,
                                 {PreferencesManager::ShortcutNotifications::ShowHideShortcutFired,
                                  PreferencesManager::ShortcutNotifications::ShowHideBrowserShortcutFired,
                                  PreferencesManager::Notifications::AttachedChanged,
                                  PreferencesManager::Notifications::VapelmodeChanged}};
  ShortcutHarness() {
    defaults.setString(Keys::ShortcutShowHide, "Ctrl+Alt+N");
    defaults.setString(Keys::ShorcutShowHideBrowser, "Ctrl+Alt+B");
    defaults.setString(Keys::ShortcutVapelmode, "Ctrl+Alt+V");
    defaults.setString(Keys::ShortcutAttach, "Ctrl+Alt+A");
    defaults.setString(Keys::ShortcutManualProbe, "Ctrl+Alt+P");
    // Drops anything posted while the chords were stored, so the tests see only what key presses
    // cause.
    posted.clear();
  }
  // A failed assertion here leaves only this function; the test records the failure but continues
  // with its next line.
  void press(const char* chord) { ASSERT_TRUE(grabber.press(QString::fromLatin1(chord))) << chord; }
};

TEST(GlobalShortcutsTest, ShowAndHideShortcutsPostTheirNotifications) {
  ShortcutHarness h;
  h.press("Ctrl+Alt+N");
  h.press("Ctrl+Alt+B");
  EXPECT_EQ(h.posted.names(), (QStringList{"ShowHideShortcutFired", "ShowHideBrowserShortcutFired"}));
}

// Starting attached, the first V changes nothing and posts nothing. A detaches, V then turns vapel
// mode on and stores it, and the second A attaches again, which gives the three notifications in
// that order.
TEST(GlobalShortcutsTest, VapelModeFlipsOnlyWhenDetachedAttachAlwaysFlips) {
  ShortcutHarness h;
  ASSERT_TRUE(h.preferences.attached());
  h.press("Ctrl+Alt+V");
  EXPECT_FALSE(h.preferences.vapelMode());
  EXPECT_TRUE(h.posted.names().isEmpty());

  h.press("Ctrl+Alt+A");
  EXPECT_FALSE(h.preferences.attached());
  h.press("Ctrl+Alt+V");
  EXPECT_TRUE(h.preferences.vapelMode());
  EXPECT_TRUE(h.defaults.boolForKey(Keys::Vapelmode));
  h.press("Ctrl+Alt+A");
  EXPECT_EQ(h.posted.names(), (QStringList{"AttachedChanged", "VapelmodeChanged", "AttachedChanged"}));
}

// The first application has no script, so the probe can only beep. The second has one, and its
// probe must leave the beep count at 1.
TEST(GlobalShortcutsTest, ManualProbeRunsTheScriptOrBeeps) {
  ShortcutHarness h;
  h.workspace.activate("org.example.NoScript", 10);
  h.press("Ctrl+Alt+P");
  EXPECT_EQ(h.workspaceActions.beeps, 1);

  h.addScript("org.example.A", "/a\n");
  h.workspace.activate("org.example.A", 11);
  // The retrieval started by the activation has to finish first; otherwise it might pick up the
  // changed output and hide a probe that never ran.
  h.waitForRetrievals();
  // The output changes while the application stays in front, so the new context "/b" can come only
  // from the key press.
  h.runner.setOutput(h.scriptPath("org.example.A"), "/b\n");
  h.press("Ctrl+Alt+P");
  h.waitForRetrievals();
  EXPECT_EQ(h.observer.currentContext(), test::ctx("org.example.A", "/b"));
  EXPECT_EQ(h.workspaceActions.beeps, 1);
}

TEST(GlobalShortcutsTest, AShortcutRecordedLaterTakesEffectWithoutBindingAgain) {
  test::ContextHarness h;  // nothing stored: nothing bound
  EXPECT_EQ(h.grabber.grabCount(), 0u);
  h.defaults.setString(Keys::ShortcutAttach, "Meta+J");
  ASSERT_TRUE(h.grabber.press("Meta+J"));
  EXPECT_FALSE(h.preferences.attached());
  // Storing another chord must release the old grab as well as take the new one, so Meta+J is no
  // longer accepted.
  h.defaults.setString(Keys::ShortcutAttach, "Meta+K");
  EXPECT_FALSE(h.grabber.press("Meta+J"));
  EXPECT_TRUE(h.grabber.press("Meta+K"));
}

}  // namespace
}  // namespace quillet
