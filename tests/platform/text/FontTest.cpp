/*
 * Tests the mapping between PostScript font names and family, bold and italic, in both directions,
 * and the conversion to and from QFont. Tables mix fonts found through fontconfig, well-known
 * names that need not be installed, and unknown names that are split by rule. Results for the
 * DejaVu names depend on those fonts being present on the machine.
 */
#include "platform/text/Font.h"

#include <QFont>
#include <gtest/gtest.h>

#include "platform/text/BoxFont.h"

namespace quillet {
namespace {

TEST(Font, PostScriptNamesGiveFamilyAndTraits) {
  // For unknown names the part after the hyphen gives the traits: "GillSans-SemiBoldItalic"
  // becomes family GillSans, bold and italic, and "Black" counts as bold too. "-Bold" has nothing
  // before its hyphen, so the whole name is kept as the family and no trait is taken.
  struct Case {
    const char* name;
    const char* family;
    bool bold;
    bool italic;
  };
  const Case cases[] = {
      // installed (fonts-dejavu-core), through fontconfig
      {"DejaVuSans", "DejaVu Sans", false, false},
      {"DejaVuSans-Bold", "DejaVu Sans", true, false},
      {"DejaVuSansMono-BoldOblique", "DejaVu Sans Mono", true, true},
      // the usual Mac names, which are not installed here
      {"Helvetica", "Helvetica", false, false},
      {"Helvetica-Bold", "Helvetica", true, false},
      {"Helvetica-Oblique", "Helvetica", false, true},
      {"Helvetica-BoldOblique", "Helvetica", true, true},
      {"HelveticaNeue-Italic", "Helvetica Neue", false, true},
      {"Times-Roman", "Times", false, false},
      {"ArialMT", "Arial", false, false},
      {"Arial-BoldItalicMT", "Arial", true, true},
      {"Menlo-Regular", "Menlo", false, false},
      {"Zereredore-Regular", "Zereredore", false, false},
      // unknown names follow the naming rule
      {"Avenir-Black", "Avenir", true, false},
      {"Optima-Italic", "Optima", false, true},
      {"GillSans-SemiBoldItalic", "GillSans", true, true},
      {".AppleSystemUIFontMonospaced-Regular", ".AppleSystemUIFontMonospaced", false, false},
      {"Plain", "Plain", false, false},
      {"-Bold", "-Bold", false, false},
      // a family name
      {"DejaVu Serif", "DejaVu Serif", false, false},
  };
  for (const Case& c : cases) {
    const Font f = Font::named(c.name, 11);
    EXPECT_EQ(f.family, c.family) << c.name;
    EXPECT_EQ(f.isBold(), c.bold) << c.name;
    EXPECT_EQ(f.isItalic(), c.italic) << c.name;
    EXPECT_EQ(f.pointSize, 11) << c.name;
  }
  EXPECT_EQ(Font::named("Helvetica-Bold", 12).postScriptName, "Helvetica-Bold");
  // Given a family name, the font still ends up with a PostScript name, here the family without
  // its space.
  EXPECT_EQ(Font::named("DejaVu Serif", 12).postScriptName, "DejaVuSerif");
  EXPECT_EQ(Font::named("", 12).family, "Helvetica");
}

TEST(Font, FamiliesAndTraitsGivePostScriptNames) {
  struct Case {
    const char* family;
    bool bold;
    bool italic;
    const char* postScriptName;
  };
  // Bold Zereredore keeps the name "Zereredore-Regular" and yet reports itself bold, so a font's
  // traits cannot be worked out from its PostScript name alone.
  const Case cases[] = {
      {"DejaVu Sans", false, false, "DejaVuSans"},
      {"DejaVu Sans", true, false, "DejaVuSans-Bold"},
      {"DejaVu Sans Mono", true, true, "DejaVuSansMono-BoldOblique"},
      {"Helvetica", false, false, "Helvetica"},
      {"Helvetica", true, true, "Helvetica-BoldOblique"},
      {"Times", false, true, "Times-Italic"},
      {"Menlo", false, false, "Menlo-Regular"},
      {"Zereredore", true, false, "Zereredore-Regular"},
      {"Some Family", false, false, "SomeFamily"},
      {"Some Family", true, true, "SomeFamily-BoldItalic"},
  };
  for (const Case& c : cases) {
    const Font f = Font::withFamily(c.family, 12, c.bold, c.italic);
    EXPECT_EQ(f.postScriptName, c.postScriptName) << c.family;
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.isBold(), c.bold) << c.family;
    EXPECT_EQ(f.isItalic(), c.italic) << c.family;
    // The name leads back to the same font, which is what reading a saved file relies on.
    const Font back = Font::named(f.postScriptName, 12).withTraits(c.bold, c.italic);
    // "Some Family" is left out because its space is lost in the name: "SomeFamily" leads back to
    // a family called SomeFamily, which is a different font.
    if (QString(c.family) != "Some Family") EXPECT_EQ(back, f) << c.family;
  }
}

TEST(Font, RegularAndBoldAndItalicFacesOfOneFamily) {
  const Font regular = Font::withFamily("Helvetica", 12);
  EXPECT_FALSE(regular.isBold());
  EXPECT_FALSE(regular.isItalic());
  const Font bold = regular.withTraits(true, false);
  EXPECT_TRUE(bold.isBold());
  EXPECT_FALSE(bold.isItalic());
  EXPECT_EQ(bold.postScriptName, "Helvetica-Bold");
  const Font italic = regular.withTraits(false, true);
  EXPECT_TRUE(italic.isItalic());
  EXPECT_FALSE(italic.isBold());
  // Equality covers the PostScript name as well, so dropping italic has to restore the plain
  // "Helvetica" name and not just clear a flag.
  EXPECT_EQ(italic.withTraits(false, false), regular);
  EXPECT_EQ(regular.withSize(20).pointSize, 20);
  EXPECT_EQ(regular.withSize(20).postScriptName, "Helvetica");
}

TEST(Font, ConvertsToAndFromQFont) {
  const Font f = Font::withFamily("DejaVu Sans", 13.5, true, true);
  const QFont q = f.toQFont();
  EXPECT_EQ(q.family(), "DejaVu Sans");
  EXPECT_EQ(q.pointSizeF(), 13.5);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.italic());
  EXPECT_EQ(Font::fromQFont(q), f);

  QFont pixels("DejaVu Serif");
  // A QFont sized in pixels reports a point size of -1, so fromQFont cannot simply copy that
  // value. The exact result depends on the screen resolution, hence the loose check below.
  pixels.setPixelSize(20);
  const Font fromPixels = Font::fromQFont(pixels);
  EXPECT_EQ(fromPixels.postScriptName, "DejaVuSerif");
  EXPECT_GT(fromPixels.pointSize, 0);
}

}  // namespace
}  // namespace quillet
