#include "platform/appkit/Color.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(Color, NetHexIsTheThreeChannels) {
  EXPECT_EQ(Color::withNetHex(0x3C75B8), Color::withRGB(60, 117, 184));
  EXPECT_EQ(Color::withNetHex(0x1FFFFFF), Color::withRGB(255, 255, 255));  // bits above 23 ignored
  EXPECT_EQ(Color::withNetHex(0), Color::withRGB(0, 0, 0));
  const QColor c = Color::withNetHex(0xFFECAF);
  EXPECT_EQ(c.alphaF(), 1.0f);
  EXPECT_EQ(c.red(), 255);
  EXPECT_EQ(c.green(), 236);
  EXPECT_EQ(c.blue(), 175);
}

TEST(Color, ValueIsTheSameChannelsInAnotherColourSpace) {
  const QColor hex = Color::withNetHex(0xFFECAF);
  const QColor value = Color::withValue(0xFFECAF);
  EXPECT_NE(value, hex);  // a different colour space
  // Qt keeps extended channels at half precision: the 8-bit channels come back exactly.
  EXPECT_EQ(value.red(), 255);
  EXPECT_EQ(value.green(), 236);
  EXPECT_EQ(value.blue(), 175);
  EXPECT_NEAR(value.greenF(), 236.0 / 255.0, 0.5 / 255.0);
  EXPECT_EQ(value.alphaF(), 1.0f);
  const QColor masked = Color::withValue(0xFF3C75B8);  // bits above 23 ignored
  EXPECT_EQ(qRgb(masked.red(), masked.green(), masked.blue()), qRgb(0x3C, 0x75, 0xB8));
}

}  // namespace
}  // namespace quillet
