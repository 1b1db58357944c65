/*
 * Feeds raw title bytes to decodeName under each of three encodings and compares the result with
 * the expected text. Most rows exercise compound text, where escape sequences switch character
 * sets midway, including sets that come out as replacement characters and escapes that are cut
 * off.
 */
#include "platform/x11/X11FrontmostAppSource.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

using Encoding = X11FrontmostAppSource::NameEncoding;

TEST(X11FrontmostAppSourceTest, TitlePropertiesAreReadInTheirOwnEncoding) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Encoding encoding;
    const char* expected;  // UTF-8
  };
  // In the segment row, byte e9 is read as Latin-1, ESC % G switches to UTF-8 for the euro sign
  // and omega, and ESC % @ switches back, so the last e9 is an e-acute again.
  const std::vector<Case> cases = {
      {"UTF-8", "caf\xc3\xa9", Encoding::utf8, "caf\u00e9"},
      {"Latin-1: every byte is one letter", "caf\xe9 \xff", Encoding::latin1, "caf\u00e9 \u00ff"},
      {"compound text starts as Latin-1", "caf\xe9", Encoding::compoundText, "caf\u00e9"},
      {"compound text with a UTF-8 segment", "\xe9\x1b%G\xe2\x82\xac\xce\xa9\x1b%@\xe9", Encoding::compoundText,
       "\u00e9\u20ac\u03a9\u00e9"},
      {"compound text naming ASCII and Latin-1 again", "\x1b(Ba\x1b-A\xe9", Encoding::compoundText, "a\u00e9"},
      {"another upper half is not taken for Latin-1", "a\x1b-B\xb1z\x1b-A\xb1", Encoding::compoundText,
       "a\ufffdz\u00b1"},
      {"a two-byte set is not taken for letters", "\x1b$(B\x30\x21\x1b(B!", Encoding::compoundText,
       "\ufffd\ufffd!"},
      {"an escape cut short ends the text", "ok\x1b%", Encoding::compoundText, "ok"},
      {"a UTF-8 segment left open", "\x1b%G\xc3\xa9", Encoding::compoundText, "\u00e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(X11FrontmostAppSource::decodeName(c.bytes, c.encoding), QString::fromUtf8(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace quillet
