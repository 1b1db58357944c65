/*
 * Registers key chords with the X server and runs their actions when the key presses come in.
 * grab() translates the chord, has grabKeys() claim it on the root window and keeps it in grabs_
 * under a new id; the event handler passes presses to handleKeyPress(), which looks them up there.
 * symbols_ and numLockMask_ describe the current keyboard, and both grabbing and releasing depend
 * on them. They may therefore change only while no keys are held, which is the order the mapping
 * handler follows.
 */
#include "platform/x11/X11HotkeyGrabber.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>

#include "platform/log/Logger.h"
#include "platform/x11/X11Connection.h"

namespace quillet {
namespace {

// The core protocol's BadAccess error, which a key grab gets when another client already holds the
// same key and modifiers.
constexpr uint8_t kBadAccess = 10;

}  // namespace

X11HotkeyGrabber::X11HotkeyGrabber(std::shared_ptr<X11Connection> connection) : connection_(std::move(connection)) {
  refreshKeyboard();
  handler_ = connection_->addEventHandler([this](const xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      handleKeyPress(key->detail, key->state);
    } else if (type == XCB_MAPPING_NOTIFY) {
      const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
      // A new order of the mouse buttons leaves keycodes and modifiers as they were.
      if (mapping->request == XCB_MAPPING_POINTER) return;
      // Release comes before the refresh because ungrabKeys() builds its masks from the present
      // numLockMask_; with a new mask it would miss the old grabs. A chord that cannot be grabbed
      // again stays in grabs_ without keycodes, so it does not fire, and is tried again at the
      // next mapping change.
      for (auto& [id, grab] : grabs_) ungrabKeys(grab);
      xcb_refresh_keyboard_mapping(symbols_, const_cast<xcb_mapping_notify_event_t*>(mapping));
      refreshKeyboard();
      for (auto& [id, grab] : grabs_) grabKeys(grab, QStringLiteral("re-bound shortcut"));
    }
  });
}

X11HotkeyGrabber::~X11HotkeyGrabber() {
  for (auto& [id, grab] : grabs_) ungrabKeys(grab);
  connection_->removeEventHandler(handler_);
  connection_->flush();
  if (symbols_) xcb_key_symbols_free(symbols_);
}

void X11HotkeyGrabber::refreshKeyboard() {
  xcb_connection_t* c = connection_->xcb();
  if (!symbols_) symbols_ = xcb_key_symbols_alloc(c);
  numLockMask_ = 0;
  xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols_, XK_Num_Lock);
  xcb_get_modifier_mapping_reply_t* map = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
  if (numLock && map) {
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
    const int perModifier = map->keycodes_per_modifier;
    // The reply is a table of eight rows, one for each modifier bit. Num Lock's keycode in row 4
    // gives 1 << 4 = 16, the mask of Mod2. If it is in no row, the mask stays 0 and lockVariants()
    // leaves Num Lock out.
    for (int mod = 0; mod < 8; ++mod) {
      for (int i = 0; i < perModifier; ++i) {
        for (const xcb_keycode_t* k = numLock; *k != XCB_NO_SYMBOL; ++k) {
          if (codes[mod * perModifier + i] == *k) numLockMask_ = uint16_t(1u << mod);
        }
      }
    }
  }
  std::free(map);
  std::free(numLock);
}

std::vector<uint16_t> X11HotkeyGrabber::lockVariants() const {
  // A grab matches the modifier state exactly, so the lock keys need grabs of their own. With Num
  // Lock on 16 the variants are 0, 2, 16 and 18.
  std::vector<uint16_t> variants{0, XCB_MOD_MASK_LOCK};
  if (numLockMask_) {
    variants.push_back(numLockMask_);
    variants.push_back(uint16_t(numLockMask_ | XCB_MOD_MASK_LOCK));
  }
  return variants;
}

std::optional<HotkeyGrabber::Id> X11HotkeyGrabber::grab(const QKeyCombination& chord, std::function<void()> action,
                                                        GrabFailure* failure) {
  const QString name = QKeySequence(chord).toString(QKeySequence::PortableText);
  const auto x11 = x11KeyChord(chord);
  if (!x11) {
    QLOG_ERROR("the shortcut {} has no X11 key", name);
    if (failure) *failure = GrabFailure::NoKey;
    return std::nullopt;
  }
  Grab grab{*x11, {}, std::move(action)};
  // The grab is stored only after the server has accepted it, so a failed chord leaves no entry
  // and uses up no id.
  if (const auto failed = grabKeys(grab, name)) {
    if (failure) *failure = *failed;
    return std::nullopt;
  }
  const Id id = next_++;
  grabs_.emplace(id, std::move(grab));
  return id;
}

std::optional<HotkeyGrabber::GrabFailure> X11HotkeyGrabber::grabKeys(Grab& grab, const QString& name) {
  xcb_connection_t* c = connection_->xcb();
  grab.keycodes.clear();
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, grab.chord.keysym);
  if (!codes || *codes == XCB_NO_SYMBOL) {
    std::free(codes);
    QLOG_ERROR("the shortcut {} has no key on this keyboard", name);
    return GrabFailure::NoKey;
  }
  // The first key that produces the keysym is the one a person presses.
  const xcb_keycode_t keycode = codes[0];
  std::free(codes);
  // The requests all go out before the first answer is awaited, so the variants do not each cost a
  // separate wait.
  std::vector<xcb_void_cookie_t> cookies;
  for (uint16_t variant : lockVariants()) {
    cookies.push_back(xcb_grab_key_checked(c, 1, connection_->root(), uint16_t(grab.chord.modifiers | variant), keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  }
  bool taken = false, failed = false;
  for (auto cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      (error->error_code == kBadAccess ? taken : failed) = true;
      std::free(error);
    }
  }
  // Noted before the errors are judged: ungrabKeys() goes by this list, and some variants may have
  // been granted although another was refused.
  grab.keycodes.push_back(keycode);
  if (taken || failed) {
    ungrabKeys(grab);
    grab.keycodes.clear();
    if (taken) {
      QLOG_ERROR("the shortcut {} is already taken by another program", name);
    } else {
      QLOG_ERROR("the X server refused the shortcut {}", name);
    }
    connection_->flush();
    return taken ? GrabFailure::Taken : GrabFailure::Refused;
  }
  connection_->flush();
  return std::nullopt;
}

void X11HotkeyGrabber::ungrabKeys(const Grab& grab) {
  for (xcb_keycode_t keycode : grab.keycodes) {
    for (uint16_t variant : lockVariants()) {
      xcb_ungrab_key(connection_->xcb(), keycode, connection_->root(), uint16_t(grab.chord.modifiers | variant));
    }
  }
}

void X11HotkeyGrabber::ungrab(Id id) {
  auto it = grabs_.find(id);
  // An unknown id, or one released before, is ignored.
  if (it == grabs_.end()) return;
  ungrabKeys(it->second);
  grabs_.erase(it);
  // Wait until the server has released the keys, so that whoever grabs them next gets them.
  std::free(xcb_get_input_focus_reply(connection_->xcb(), xcb_get_input_focus(connection_->xcb()), nullptr));
  connection_->flush();
}

void X11HotkeyGrabber::handleKeyPress(xcb_keycode_t keycode, uint16_t state) {
  // Drops the locks and the mouse button bits above the low byte. Ctrl (4) with Caps Lock (2) and
  // Num Lock (16) arrives as 22 and is compared as 4.
  const uint16_t relevant = uint16_t(state & ~(XCB_MOD_MASK_LOCK | numLockMask_) & 0xff);
  // The actions are copied out first, because one of them may call grab() or ungrab() and change
  // grabs_ during the loop.
  std::vector<std::function<void()>> actions;
  for (const auto& [id, grab] : grabs_) {
    if (grab.chord.modifiers == relevant &&
        std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end()) {
      actions.push_back(grab.action);
    }
  }
  for (auto& action : actions) action();
}

}  // namespace quillet
