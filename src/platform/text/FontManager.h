#pragma once

#include <cstdint>

#include "platform/text/Font.h"

namespace quillet::FontManager {

// Font-trait masks with the values the text system has always used, so that a sender's tag means
// the same thing everywhere.
inline constexpr std::uint64_t ItalicFontMask = 1;
inline constexpr std::uint64_t BoldFontMask = 2;
inline constexpr std::uint64_t UnboldFontMask = 4;
inline constexpr std::uint64_t UnitalicFontMask = 0x01000000;

// `font` with the traits the mask asks for added or taken away; other bits are ignored.
Font convertFont(const Font& font, std::uint64_t traitMask);

}  // namespace quillet::FontManager
