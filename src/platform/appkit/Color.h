#pragma once

#include <QColor>
#include <cstdint>

namespace quillet::Color {

// An opaque colour from 8-bit channels, each divided by 255 in double precision. No range check.
QColor withRGB(std::int64_t red, std::int64_t green, std::int64_t blue);
// An opaque colour from a 24-bit 0xRRGGBB value; bits above 23 are ignored.
QColor withNetHex(std::int64_t value);
// The controls' colour from a 24-bit value, in the device colour space (extended RGB; the 8-bit channels come back exactly).
// It is a different colour space from withNetHex, so the two never compare equal.
QColor withValue(std::uint32_t value);

}  // namespace quillet::Color
