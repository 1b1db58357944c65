#pragma once

#include <QString>
#include <optional>

class QFont;

namespace quillet {

// A font as the note text carries it: a family with a PostScript name, a size in points and the
// bold and italic traits.
//
// Rich-text files name fonts by PostScript name ("Helvetica-Bold", "Menlo-Regular", "ArialMT"), so a
// font needs both names: the family for drawing through Qt, the PostScript name for writing the file
// back unchanged. Names are resolved through fontconfig for the installed fonts, then through a small
// table of the usual Mac names, and otherwise by the "Family-Style" naming rule, so a font that is not
// installed keeps its names and traits.
struct Font {
  QString family;
  QString postScriptName;
  double pointSize = 12.0;
  bool bold = false;
  bool italic = false;

  bool isBold() const { return bold; }
  bool isItalic() const { return italic; }

  // The font with `family` at `pointSize`; its PostScript name is the installed face's when fontconfig
  // has that family, else the conventional one ("Helvetica-Bold", "Times-Roman", "Foo-BoldItalic").
  static Font withFamily(const QString& family, double pointSize, bool bold = false, bool italic = false);
  // A font named by a PostScript name ("Helvetica-Bold" gives Helvetica, bold) or by a family name
  // ("DejaVu Sans"). An unknown "Name-Style" gives family "Name" with the traits the style words
  // carry (Bold, Black, Heavy, Semibold, Demibold; Italic, Oblique); an empty name gives Helvetica.
  static Font named(const QString& name, double pointSize);

  // Whether `name` (a PostScript or family name) names an installed face or family, or one of the
  // usual Mac fonts that files name and that the font configuration stands in for.
  static bool isKnownName(const QString& name);

  // The style name of the installed face that the PostScript name names under `family` ("Book",
  // "ExtraLight"); empty for a font that is not installed or whose traits were changed apart from it.
  QString styleName() const;
  // The QFont names the installed face by its style name where the family and traits alone would
  // give another face of the family.
  QFont toQFont() const;
  // The installed face the QFont stands for, by its style name (or the face it is drawn in, for a
  // generic family such as "Sans Serif"); a family the font database qualifies with its foundry
  // ("P052 [urw]") is the family. Other fonts by family and traits.
  static Font fromQFont(const QFont& font);

  Font withSize(double size) const;
  // The same family with other traits; the PostScript name follows the traits.
  Font withTraits(bool bold, bool italic) const;

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace quillet
