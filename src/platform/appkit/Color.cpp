/*
 * Builds opaque colours from 0–255 components or from a packed number with red in the third-lowest
 * byte.
 */
#include "platform/appkit/Color.h"

namespace quillet::Color {

QColor withRGB(std::int64_t red, std::int64_t green, std::int64_t blue) {
  return QColor::fromRgbF(float(double(red) / 255.0), float(double(green) / 255.0), float(double(blue) / 255.0), 1.0f);
}

// Bits above the low 24 are ignored: 0xFF8000 gives 255, 128, 0.
QColor withNetHex(std::int64_t value) { return withRGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

// Unlike withNetHex, the result is in extended RGB, so the two do not compare equal for one
// number.
QColor withValue(std::uint32_t value) {
  const float r = float((value >> 16) & 0xFF) / 255.0f;
  const float g = float((value >> 8) & 0xFF) / 255.0f;
  const float b = float(value & 0xFF) / 255.0f;
  QColor c = QColor::fromRgbF(r, g, b, 1.0f);
  return c.toExtendedRgb();
}

}  // namespace quillet::Color
