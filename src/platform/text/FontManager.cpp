/*
 * Folds the mask's bits into the font's two flags and derives a new font only if one changed.
 */
#include "platform/text/FontManager.h"

namespace quillet::FontManager {

Font convertFont(const Font& font, std::uint64_t traitMask) {
  bool bold = font.bold;
  bool italic = font.italic;
  if (traitMask & BoldFontMask) bold = true;
  // Removal is tested last and wins: mask 6 (2 + 4) gives non-bold.
  if (traitMask & UnboldFontMask) bold = false;
  if (traitMask & ItalicFontMask) italic = true;
  if (traitMask & UnitalicFontMask) italic = false;
  if (bold == font.bold && italic == font.italic) return font;
  return font.withTraits(bold, italic);
}

}  // namespace quillet::FontManager
