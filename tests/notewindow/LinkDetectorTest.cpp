/*
 * Checks that LinkDetector finds addresses in plain text, and that applyLinks brings the link
 * attributes of a text into line with them, reporting whether it changed anything.
 */
#include "notewindow/LinkDetector.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

TEST(LinkDetectorTest, FindsAddressesWithoutTheSentenceAroundThem) {
  struct Case {
    const char* text;
    std::vector<LinkDetector::Link> links;
  };
  const std::vector<Case> cases = {
      {"see https://example.com/a?b=1.", {{{4, 25}, "https://example.com/a?b=1"}}},
      {"(www.example.org)", {{{1, 15}, "http://www.example.org"}}},
      {"mail mailto:ann@example.com, ftp://host/x", {{{5, 22}, "mailto:ann@example.com"}, {{29, 12}, "ftp://host/x"}}},
      {"half typed http:// and www.", {}},
      {"no address: example.com or ann@www.example.org", {}},
      {"HTTP://UPPER.EXAMPLE", {{{0, 20}, "HTTP://UPPER.EXAMPLE"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkDetector::linksIn(QString::fromUtf8(c.text)), c.links) << c.text;
  }
}

TEST(LinkDetectorTest, LinksAddressesAsTheyGrowAndNeverTheBlankAfterThem) {
  TextAttributes link;
  link.link = QStringLiteral("http://a.example");
  // Typing after a link carries the link's attributes into the next characters.
  AttributedString text(QStringLiteral("go http://a.example/more now"));
  // The address fills positions 3 to 23 and the blank is at 24, so the stale, shorter link covers
  // one character too many.
  text.addAttributes(link, {3, 22});  // "http://a.example/more "
  ASSERT_TRUE(LinkDetector::applyLinks(text));
  for (int i = 3; i < 24; ++i) EXPECT_EQ(text.attributesAt(i).link, QStringLiteral("http://a.example/more")) << i;
  EXPECT_FALSE(text.attributesAt(2).link);
  EXPECT_FALSE(text.attributesAt(24).link) << "the blank after the address";
  EXPECT_FALSE(text.attributesAt(25).link);
  // A second pass must report no change, so a caller can rely on the result to stop.
  EXPECT_FALSE(LinkDetector::applyLinks(text)) << "nothing left to change";
}

}  // namespace
}  // namespace quillet::test
