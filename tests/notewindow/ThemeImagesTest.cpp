#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

#include "notewindow/QLTheme.h"
#include "platform/foundation/Resources.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using ImageGetter = std::optional<QImage> (QLTheme::*)() const;

struct Kind {
  const char* prefix;
  ImageGetter get;
};

const Kind kKinds[] = {
    {"boldButtonImageFor", &QLTheme::boldButtonImage},
    {"italicButtonImageFor", &QLTheme::italicButtonImage},
    {"bulletListButtonImageFor", &QLTheme::bulletListButtonImage},
    {"numberedListButtonImageFor", &QLTheme::numberedListButtonImage},
    {"todoListButtonImageFor", &QLTheme::todoListButtonImage},
    {"settingsButtonImageFor", &QLTheme::settingsButtonImage},
    {"appModeArrowFor", &QLTheme::appModeArrowImage},
    {"docModeArrowFor", &QLTheme::docModeArrowImage},
};

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Every themed image loads through the image lookup and is drawn in its theme's text colour only,
// so a button reads on its own note body and a wrong colour in the generator shows up here.
TEST(ThemeImagesTest, EveryThemeHasAllEightImagesInItsTextColour) {
  for (const QLTheme& theme : QLTheme::allThemes()) {
    for (const Kind& kind : kKinds) {
      const std::string what = theme.imageName(QLatin1String(kind.prefix)).toStdString();
      const std::optional<QImage> image = (theme.*kind.get)();
      ASSERT_TRUE(image && !image->isNull()) << what;
      EXPECT_EQ(image->size(), QSize(18, 18)) << what;
      int mostOpaque = 0;
      bool foreignColour = false;
      for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
          const QColor pixel = image->pixelColor(x, y);
          mostOpaque = std::max(mostOpaque, pixel.alpha());
          if (pixel.alpha() >= 160 && !near(pixel, theme.textColor, 8)) foreignColour = true;
        }
      }
      EXPECT_GE(mostOpaque, 200) << what << " is (nearly) empty";
      EXPECT_FALSE(foreignColour) << what << " is not drawn in " << theme.textColor.name().toStdString();
    }
  }
}

TEST(ThemeImagesTest, ShippedThemedImagesAreExactlyTheNamedOnes) {
  QSet<QString> expected;
  for (const QLTheme& theme : QLTheme::allThemes()) {
    for (const Kind& kind : kKinds) expected.insert(theme.imageName(QLatin1String(kind.prefix)) + QStringLiteral(".svg"));
  }
  ASSERT_EQ(expected.size(), 48);
  const QStringList shipped =
      QDir(Resources::path(QStringLiteral("images"))).entryList({QStringLiteral("*Theme.*")}, QDir::Files);
  EXPECT_EQ(QSet<QString>(shipped.begin(), shipped.end()), expected);
  // A theme without a name finds none of them, and says so by giving no image.
  EXPECT_FALSE(QLTheme().boldButtonImage());
}

}  // namespace
}  // namespace quillet
