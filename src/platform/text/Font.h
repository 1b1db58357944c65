#pragma once

#include <QString>
#include <optional>

class QFont;

namespace quillet {

// A font as the note text carries it: a family with a PostScript name, a size in points and the
// bold and italic traits.
struct Font {
  QString family;
  QString postScriptName;
  double pointSize = 12.0;
  bool bold = false;
  bool italic = false;

  bool isBold() const { return bold; }
  bool isItalic() const { return italic; }

  // The font with `family` at `pointSize`, its PostScript name resolved through the installed fonts.
  static Font withFamily(const QString& family, double pointSize, bool bold = false, bool italic = false);
  // A font named by a PostScript name ("Helvetica-Bold") or a family name ("Helvetica").
  static Font named(const QString& name, double pointSize);

  QFont toQFont() const;
  static Font fromQFont(const QFont& font);

  Font withSize(double size) const;
  Font withTraits(bool bold, bool italic) const;

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace quillet
