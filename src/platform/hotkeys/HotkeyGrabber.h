#pragma once

#include <QKeySequence>
#include <functional>
#include <optional>

namespace quillet {

// System-wide hot keys: one key chord runs its action on the main thread wherever it is pressed.
class HotkeyGrabber {
 public:
  using Id = int;
  // Why a chord could not be bound.
  enum class GrabFailure {
    NoKey,    // no key of this keyboard makes it
    Taken,    // another program holds it
    Refused,  // the display refused it for another reason, or there is no display
  };

  virtual ~HotkeyGrabber() = default;

  static HotkeyGrabber& shared();

  // No id when the chord cannot be bound; then `failure`, when given, says why. The answer is
  // the display's own: a chord it refuses is known to be refused when this returns.
  virtual std::optional<Id> grab(const QKeyCombination& chord, std::function<void()> action,
                                 GrabFailure* failure = nullptr) = 0;
  virtual void ungrab(Id id) = 0;
};

}  // namespace quillet
