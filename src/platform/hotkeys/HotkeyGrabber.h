#pragma once

#include <QKeySequence>
#include <functional>
#include <optional>

namespace quillet {

// System-wide hot keys: one key chord runs its action on the main thread wherever it is pressed.
class HotkeyGrabber {
 public:
  using Id = int;

  virtual ~HotkeyGrabber() = default;

  static HotkeyGrabber& shared();

  // No id when the chord cannot be bound (no key for it, or another program holds it).
  virtual std::optional<Id> grab(const QKeyCombination& chord, std::function<void()> action) = 0;
  virtual void ungrab(Id id) = 0;
};

}  // namespace quillet
