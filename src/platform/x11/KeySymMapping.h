#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <optional>

namespace quillet {

// A Qt key chord in X11 terms: the keysym of its key and the core modifier mask.
struct X11KeyChord {
  uint32_t keysym = 0;
  uint16_t modifiers = 0;
  friend bool operator==(const X11KeyChord&, const X11KeyChord&) = default;
};

// No value for keys that have no keysym here (modifier keys alone, unknown keys).
std::optional<X11KeyChord> x11KeyChord(QKeyCombination chord);

}  // namespace quillet
