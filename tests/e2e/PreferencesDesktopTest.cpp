// The preferences window of the real program, opened from the note window's settings menu: a
// shortcut recorded there with the keyboard works at once over another application's window, and
// one that another program holds is refused and said to be.
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

class PreferencesDesktopTest : public QuilletDesktopFixture {
 protected:
  QByteArray visiblePreferences() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet Preferences$"}).split('\n').value(0);
  }
  QString storedShortcut(const char* key) const {
    const auto stored = PropertyList::readDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"));
    return stored ? stored->value(QLatin1String(key)).toString() : QString();
  }
  // Quillet with its preferences window in front, the keyboard in the first shortcut recorder.
  void openPreferences() {
    startQuillet();
    ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
    ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
    ASSERT_TRUE(openSettingsMenuOfNoteWindow()) << "no settings menu";
    // "Preferences" is the item above the last one, Quit.
    xdotool({"key", "Up", "Up", "Return"});
    QByteArray window;
    ASSERT_TRUE(test::spinUntil([&] { return !(window = visiblePreferences()).isEmpty(); })) << log().toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return focusedWindow() == window; })) << "the preferences window has no keyboard";
  }
};

TEST_F(PreferencesDesktopTest, AShortcutRecordedInTheWindowTogglesTheNoteWindowOverATerminal) {
  ASSERT_NO_FATAL_FAILURE(openPreferences());
  xdotool({"key", "ctrl+alt+k"});
  ASSERT_TRUE(test::spinUntil([&] { return storedShortcut("ShortcutShowHide") == "Ctrl+Alt+K"; }))
      << storedShortcut("ShortcutShowHide").toStdString() << "\n" << log().toStdString();

  // Another program in front: the shortcut still reaches Quillet.
  QTemporaryDir folder;
  const QByteArray term = startTerminal("ShortcutTerm", folder.path(), "60x10+20+300");
  ASSERT_FALSE(term.isEmpty());
  // A click in it brings it to the front, and the attached note window goes.
  xdotool({"mousemove", "--window", QString::fromLatin1(term), "40", "40", "click", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return visibleNoteWindow().isEmpty(); })) << "the attached note window went";
  ASSERT_TRUE(test::spinUntil([&] { return focusedWindow() == term; }));
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_TRUE(test::spinUntil([&] { return !visibleNoteWindow().isEmpty(); })) << log().toStdString();
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_TRUE(test::spinUntil([&] { return visibleNoteWindow().isEmpty(); })) << log().toStdString();
}

TEST_F(PreferencesDesktopTest, AShortcutAnotherProgramHoldsIsRefusedWithAMessageAndTheOldOneStays) {
  ASSERT_NO_FATAL_FAILURE(openPreferences());
  xdotool({"key", "ctrl+alt+k"});
  ASSERT_TRUE(test::spinUntil([&] { return storedShortcut("ShortcutShowHide") == "Ctrl+Alt+K"; })) << log().toStdString();

  // Another program holds Ctrl+Alt+J while Num Lock is on. Pressed without it, the chord still
  // reaches the recorder, but Quillet, which wants it whatever the locks, cannot have it.
  xcb_connection_t* other = xcb_connect(session_->display().toLocal8Bit().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_j);
  ASSERT_TRUE(codes && *codes != XCB_NO_SYMBOL);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  const auto cookie = xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2,
                                           codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  std::free(codes);
  xcb_key_symbols_free(symbols);
  xcb_generic_error_t* error = xcb_request_check(other, cookie);
  EXPECT_FALSE(error) << "the other program has the chord";
  std::free(error);

  xdotool({"key", "ctrl+alt+j"});
  EXPECT_TRUE(test::spinUntil([&] { return log().contains("another program already uses it"); })) << log().toStdString();
  EXPECT_EQ(storedShortcut("ShortcutShowHide"), "Ctrl+Alt+K");
  xcb_disconnect(other);
}

}  // namespace
}  // namespace quillet
