#include "notewindow/QLTheme.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/appkit/Color.h"
#include "platform/foundation/Resources.h"
#include "store/PreferencesManager.h"

namespace quillet {
namespace {

TEST(QLTheme, TheSixThemes) {
  // The rows stand in the order of allThemes(), because row i is compared with entry i of that
  // list. A new or moved theme needs its row at the same place.
  const struct {
    QLTheme (*make)();
    const char* name;
    std::int64_t background, gradientStart, text, line;
  } rows[] = {
      {&QLTheme::yellowTheme, "Yellow", 0xFFECAF, 0xFFF5CC, 0x443401, 0xA49876},
      {&QLTheme::purpleTheme, "Purple", 0x323E58, 0x465267, 0x8D99B1, 0x29344C},
      {&QLTheme::whiteTheme, "White", 0xFEFDFE, 0xFFFFFF, 0x474747, 0x8D99B1},
      {&QLTheme::blueTheme, "Blue", 0xBFFFFF, 0xD0FFFF, 0x1A5A5A, 0x6FA8A8},
      {&QLTheme::greenTheme, "Green", 0xDFFFBF, 0xE5FFCB, 0x385818, 0x8AA76E},
      {&QLTheme::pinkTheme, "Pink", 0xFFBFBF, 0xFFD8D8, 0x743434, 0xBB8989},
  };
  // Asserted rather than expected, because the loop indexes allThemes() by row and must not run
  // past its end.
  ASSERT_EQ(QLTheme::allThemes().size(), 6u);
  ASSERT_EQ(QLTheme::themesByName().size(), 6u);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.name);
    const QLTheme theme = row.make();
    EXPECT_EQ(theme.name, QLatin1String(row.name));
    EXPECT_EQ(theme.backgroundColor, Color::withNetHex(row.background));
    EXPECT_EQ(theme.gradientStartColor, Color::withNetHex(row.gradientStart));
    EXPECT_EQ(theme.textColor, Color::withNetHex(row.text));
    EXPECT_EQ(theme.lineColor, Color::withNetHex(row.line));
    // The hex value is red, green and blue without alpha; the colour must come out opaque.
    // Yellow's 0xFFECAF, for example, has to read back as 0xFFFFECAF.
    EXPECT_EQ(theme.backgroundColor.rgb(), QRgb(0xFF000000 | row.background));
    EXPECT_EQ(QLTheme::allThemes()[i].name, theme.name);  // the menu's order
    const auto byName = QLTheme::themesByName().find(theme.name);
    ASSERT_NE(byName, QLTheme::themesByName().end());
    EXPECT_EQ(byName->second.textColor, theme.textColor);
    // The way back from colour to name works only while no two themes share a background.
    EXPECT_EQ(QLTheme::themeNameWithBackgroundColor(Color::withNetHex(row.background)), theme.name);
  }
}

TEST(QLTheme, LookupsFindOnlyTheExactNamesAndColours) {
  // The map is keyed by the exact name, so a difference in case alone, as in "purple" for
  // "Purple", finds nothing.
  for (const char* name : {"", "purple", "PURPLE", "Red"}) {
    EXPECT_EQ(QLTheme::themesByName().count(QLatin1String(name)), 0u) << name;
  }
  EXPECT_EQ(QLTheme::themeNameWithBackgroundColor(Color::withNetHex(0xFFFFFF)), QString());  // White's gradient
  EXPECT_EQ(QLTheme::themeNameWithBackgroundColor(Color::withValue(0xFFECAF)), QString());   // another space
  // An invalid colour matches no theme. QString() compares equal to an empty string, so these
  // checks accept a null or an empty result alike.
  EXPECT_EQ(QLTheme::themeNameWithBackgroundColor(QColor()), QString());
}

// The store names the theme of a note with no chosen theme without knowing the table.
TEST(QLTheme, TheStoresFallbackThemeIsTheBuiltInPurple) {
  const auto found = QLTheme::themesByName().find(QLatin1String(PreferencesManager::kFallbackThemeName));
  ASSERT_NE(found, QLTheme::themesByName().end());
  EXPECT_EQ(found->second.backgroundColor, QLTheme::purpleTheme().backgroundColor);
}

TEST(QLTheme, EveryThemeIsItsOwnCopy) {
  QLTheme first = QLTheme::purpleTheme();
  const QLTheme second = QLTheme::purpleTheme();
  EXPECT_EQ(first.backgroundColor, second.backgroundColor);
  // Changing one theme must reach neither a copy made earlier nor what the map and the list hand
  // out afterwards.
  first.backgroundColor = Qt::red;
  EXPECT_EQ(second.backgroundColor, Color::withNetHex(0x323E58));
  EXPECT_EQ(QLTheme::themesByName().at(QStringLiteral("Purple")).backgroundColor, Color::withNetHex(0x323E58));
  EXPECT_EQ(QLTheme::allThemes()[1].backgroundColor, Color::withNetHex(0x323E58));
}

TEST(QLTheme, ImageNamesAndMissingImages) {
  const QLTheme pink = QLTheme::pinkTheme();
  // An image name is the given prefix, the theme's name and the word "Theme" joined:
  // "boldButtonImageFor" + "Purple" + "Theme". With no name the middle part simply drops out, as
  // the third check shows.
  EXPECT_EQ(QLTheme::purpleTheme().imageName(QStringLiteral("boldButtonImageFor")),
            QStringLiteral("boldButtonImageForPurpleTheme"));
  EXPECT_EQ(pink.imageName(QStringLiteral("docModeArrowFor")), QStringLiteral("docModeArrowForPinkTheme"));
  EXPECT_EQ(QLTheme().imageName(QStringLiteral("appModeArrowFor")), QStringLiteral("appModeArrowForTheme"));

  // A theme without a name has no images among the shipped ones.
  for (const QLTheme& theme : {QLTheme()}) {
    EXPECT_FALSE(theme.boldButtonImage());
    EXPECT_FALSE(theme.italicButtonImage());
    EXPECT_FALSE(theme.bulletListButtonImage());
    EXPECT_FALSE(theme.numberedListButtonImage());
    EXPECT_FALSE(theme.todoListButtonImage());
    EXPECT_FALSE(theme.settingsButtonImage());
    EXPECT_FALSE(theme.appModeArrowImage());
    EXPECT_FALSE(theme.docModeArrowImage());
  }

  // Once an image of the right name ships, it is found, at every call.
  QTemporaryDir resources;
  ASSERT_TRUE(QDir().mkpath(resources.path() + QStringLiteral("/images")));
  QImage arrow(8, 8, QImage::Format_ARGB32);
  arrow.fill(Qt::black);
  ASSERT_TRUE(arrow.save(resources.path() + QStringLiteral("/images/docModeArrowForPinkTheme.png")));
  // Declared after the temporary folder, so it is destroyed first and the lookup has left the
  // folder before that is deleted.
  Resources::ScopedDirectory scope(resources.path());
  // Where an image is missing, the lookup gives nothing.
  EXPECT_FALSE(pink.boldButtonImage());
  // Asserted because the next line dereferences the result, which is empty when no image is found.
  ASSERT_TRUE(pink.docModeArrowImage());
  EXPECT_EQ(pink.docModeArrowImage()->size(), QSize(8, 8));
  // One file serves exactly one theme and one kind of image: neither Pink's other arrow nor
  // Purple's arrow of the same kind may pick it up.
  EXPECT_FALSE(pink.appModeArrowImage());
  EXPECT_FALSE(QLTheme::purpleTheme().docModeArrowImage());
}

TEST(QLTheme, SwatchIsTheBackgroundWithAFaintBorder) {
  for (const QLTheme& theme : QLTheme::allThemes()) {
    SCOPED_TRACE(theme.name.toStdString());
    const QImage swatch = theme.swatchImage();
    EXPECT_EQ(swatch.size(), QSize(24, 12));
    EXPECT_EQ(swatch.pixelColor(12, 6), theme.backgroundColor);
    // The leftmost pixel at half height lies on the border, while (12, 6) above is the middle of
    // the 24 x 12 swatch.
    const QColor edge = swatch.pixelColor(0, 6);
    EXPECT_NE(edge, theme.backgroundColor);  // also visible on White
    EXPECT_EQ(edge.alpha(), 255);
    // The border must be darker even on a dark theme. Purple's background has the lightness (50 +
    // 88) / 2 = 69, so its edge may reach 68 at most.
    EXPECT_LT(edge.lightness(), theme.backgroundColor.lightness());
  }
}

TEST(QLTheme, SeedStringIsEmptyAndCarriesTheTextColour) {
  const QLTheme yellow = QLTheme::yellowTheme();
  const Font font = Font::withFamily(QStringLiteral("Helvetica"), 14);
  for (const auto& maybeFont : {std::optional<Font>(), std::optional<Font>(font)}) {
    // A string of length 0 has no character to carry attributes, so colour and font are checked
    // through seedAttributes instead.
    EXPECT_EQ(yellow.seedStringWith(maybeFont).length(), 0);
    const TextAttributes attributes = yellow.seedAttributes(maybeFont);
    EXPECT_EQ(attributes.foregroundColor, yellow.textColor);
    // Without a font given, the attribute stays unset; no default font is filled in.
    EXPECT_EQ(attributes.font, maybeFont);
  }
}

}  // namespace
}  // namespace quillet
