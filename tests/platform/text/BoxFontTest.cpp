#include "platform/text/BoxFont.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

#include "platform/text/Font.h"

namespace quillet {
namespace {

// Dark pixels of `text` drawn in the box font, by row and column bands, to tell the glyphs apart.
QImage render(const QString& text) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(BoxFont::kFamily);
  font.setPixelSize(48);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, text);
  return image;
}

int darkPixels(const QImage& image, QRect area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  return dark;
}

TEST(BoxFont, RegistersTheGeneratedFontWithItsNames) {
  ASSERT_FALSE(BoxFont::filePath().isEmpty());
  ASSERT_TRUE(BoxFont::registerFont());
  EXPECT_TRUE(BoxFont::registerFont());  // once is enough; again is harmless
  QFont font(BoxFont::kFamily, 12);
  EXPECT_EQ(QFontInfo(font).family(), BoxFont::kFamily);
  const QRawFont raw = QRawFont::fromFont(font);
  EXPECT_TRUE(raw.supportsCharacter(QChar('!')));
  EXPECT_TRUE(raw.supportsCharacter(QChar('"')));
  const Font named = Font::named(BoxFont::kPostScriptName, 12);
  EXPECT_EQ(named.family, BoxFont::kFamily);
  EXPECT_EQ(Font::withFamily(BoxFont::kFamily, 12).postScriptName, BoxFont::kPostScriptName);
}

TEST(BoxFont, DrawsAnEmptyAndATickedBox) {
  ASSERT_TRUE(BoxFont::registerFont());
  const QImage empty = render("!");
  const QImage ticked = render("\"");
  const QRect all(0, 0, 64, 64);
  // Both draw a frame; only the ticked one has ink inside it.
  EXPECT_GT(darkPixels(empty, all), 100);
  const QRect inside(26, 26, 12, 12);
  EXPECT_EQ(darkPixels(empty, inside), 0);
  EXPECT_GT(darkPixels(ticked, inside), 10);
}

}  // namespace
}  // namespace quillet
