#include "platform/text/Font.h"

#include <QFont>
#include <QFontInfo>

namespace quillet {

Font Font::withFamily(const QString& family, double pointSize, bool bold, bool italic) {
  Font f;
  f.family = family;
  f.postScriptName = family;
  f.pointSize = pointSize;
  f.bold = bold;
  f.italic = italic;
  return f;
}

Font Font::named(const QString& name, double pointSize) { return withFamily(name, pointSize); }

QFont Font::toQFont() const {
  QFont f(family);
  f.setPointSizeF(pointSize > 0 ? pointSize : 12.0);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

Font Font::fromQFont(const QFont& font) {
  return withFamily(font.family(), font.pointSizeF() > 0 ? font.pointSizeF() : 12.0, font.bold(), font.italic());
}

Font Font::withSize(double size) const {
  Font f = *this;
  f.pointSize = size;
  return f;
}

Font Font::withTraits(bool b, bool i) const { return withFamily(family, pointSize, b, i); }

}  // namespace quillet
