#pragma once

#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

#include "platform/hotkeys/HotkeyGrabber.h"
#include "platform/x11/KeySymMapping.h"

struct _XCBKeySymbols;

namespace quillet {

class X11Connection;

// Hot keys as passive key grabs on the root window, one for each state of Caps Lock and
// Num Lock so that the chord works whatever they are. Re-grabbed when the keyboard mapping changes.
class X11HotkeyGrabber : public HotkeyGrabber {
 public:
  explicit X11HotkeyGrabber(std::shared_ptr<X11Connection> connection);
  ~X11HotkeyGrabber() override;

  std::optional<Id> grab(const QKeyCombination& chord, std::function<void()> action,
                         GrabFailure* failure = nullptr) override;
  void ungrab(Id id) override;

 private:
  struct Grab {
    X11KeyChord chord;
    std::vector<xcb_keycode_t> keycodes;
    std::function<void()> action;
  };
  std::optional<GrabFailure> grabKeys(Grab& grab, const QString& name);
  void ungrabKeys(const Grab& grab);
  std::vector<uint16_t> lockVariants() const;
  void refreshKeyboard();
  void handleKeyPress(xcb_keycode_t keycode, uint16_t state);

  std::shared_ptr<X11Connection> connection_;
  _XCBKeySymbols* symbols_ = nullptr;
  uint16_t numLockMask_ = 0;
  std::map<Id, Grab> grabs_;
  Id next_ = 1;
  int handler_ = 0;
};

// Grabs nothing; for sessions without an X server.
class InertHotkeyGrabber : public HotkeyGrabber {
 public:
  std::optional<Id> grab(const QKeyCombination&, std::function<void()>, GrabFailure* failure = nullptr) override {
    if (failure) *failure = GrabFailure::Refused;
    return std::nullopt;
  }
  void ungrab(Id) override {}
};

}  // namespace quillet
