/*
 * Checks how an attributed string is split into lines and rebuilt from its runs. Splitting must
 * lose nothing, so the pieces joined in order equal the original, and each piece carries its own
 * attributes with offsets counted from its own start.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include "platform/text/Styled.h"

namespace quillet {
namespace {

QStringList lineTexts(const AttributedString& s) {
  QStringList out;
  for (const AttributedString& line : s.mutableLines()) out << line.string();
  return out;
}

TEST(AttributedStringLines, EachLineKeepsItsTerminator) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one line", {"one line"}},
      {"one line\n", {"one line\n"}},
      {"first\n\nlast", {"first\n", "\n", "last"}},
      {"a\r\nb", {"a\r\n", "b"}},
      {"a\rb\r", {"a\r", "b\r"}},
      {"a\r\r\nb", {"a\r", "\r\n", "b"}},
      {QString::fromUtf8("a\u0085b\u2028c\u2029d"), {QString::fromUtf8("a\u0085"), QString::fromUtf8("b\u2028"), QString::fromUtf8("c\u2029"), "d"}},
  };
  // A \r\n pair is one terminator but a lone \r is also one, so "a\r\r\nb" splits after the first
  // \r and gives three lines.
  for (const Case& c : cases) {
    const AttributedString s(c.text);
    EXPECT_EQ(lineTexts(s), c.lines) << c.text.toStdString();
    AttributedString joined;
    for (const AttributedString& line : s.mutableLines()) joined.append(line);
    EXPECT_EQ(joined, s);
  }
}

TEST(AttributedStringLines, AttributesStayAtTheirOffsetsAndCopiesAreIndependent) {
  TextAttributes bold;
  bold.font = Font::withFamily("Helvetica", 12, true);
  const AttributedString s = test::styled({{"first\nsec", {}}, {"ond", bold}, {" line\nthird", {}}});
  std::vector<AttributedString> lines = s.mutableLines();
  ASSERT_EQ(lines.size(), 3u);
  TextRange range;
  EXPECT_TRUE(lines[1].attributesAt(3, &range).font->isBold());
  // The bold "ond" starts at offset 9 of the whole text; the first line takes 6 characters, so it
  // is at 3 in the second line.
  EXPECT_EQ(range, (TextRange{3, 3}));
  EXPECT_FALSE(lines[1].attributesAt(6).font.has_value());
  // Editing a line must not reach back into the string it was split from.
  lines[1].replace(TextRange{0, 3}, QString("changed"));
  EXPECT_EQ(s.string(), "first\nsecond line\nthird");
}

TEST(AttributedString, FromRunsIsTheInverseOfRuns) {
  TextAttributes red;
  red.foregroundColor = QColor(Qt::red);
  const AttributedString s = test::styled({{"ab", {}}, {"cd", red}, {"e", {}}});
  EXPECT_EQ(AttributedString::fromRuns(s.string(), s.runs()), s);
  // Runs that do not cover the text exactly leave it without attributes.
  EXPECT_EQ(AttributedString::fromRuns("abc", {{{0, 2}, red}}), AttributedString("abc"));
  // The lengths add up to 2 of 3 characters, with the gap at offset 1 in the middle, so checking
  // only where the last run ends would miss it.
  EXPECT_EQ(AttributedString::fromRuns("abc", {{{0, 1}, red}, {{2, 1}, red}}), AttributedString("abc"));
}

}  // namespace
}  // namespace quillet
