/*
 * Checks that text with attribute runs keeps its characters and runs in step through lookup,
 * cutting, editing, comparison and splitting. Most tests are tables: each row starts from a fresh
 * sample(), applies one operation and compares the outcome as the compact text that spell()
 * produces. That text shows run boundaries as well as attributes, so two equal neighbouring runs
 * that failed to merge would show up as a mismatch. The expected ranges and strings rely on
 * sample() being 16 characters long with its bold run at 6 to 9, and spell() recognises only the
 * attribute sets built by the three helpers at the top.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>
#include <limits>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TextAttributes boldAttributes() {
  TextAttributes a;
  a.font = Font::withFamily(QStringLiteral("Helvetica"), 14, true);
  return a;
}
TextAttributes redAttributes() {
  TextAttributes a;
  a.foregroundColor = QColor(Qt::red);
  return a;
}
// Bold sets only the font and red only the foreground colour, so the merge has no key in conflict
// and the result holds both.
TextAttributes boldRedAttributes() {
  TextAttributes a = boldAttributes();
  a.merge(redAttributes());
  return a;
}

// Runs written as text{tag}: "" plain, B bold, R red, BR both, ? anything else.
QString spell(const AttributedString& s) {
  // An empty text has no runs to visit, so it spells as an empty string with no braces at all; the
  // empty substring rows count on this.
  QString out;
  for (const auto& run : s.runs()) {
    const TextAttributes& a = run.attributes;
    // The comparisons take whole attribute sets, so a bold run carrying one extra key becomes "?"
    // instead of passing as "B".
    const char* tag = a.isEmpty()                ? ""
                      : a == boldAttributes()    ? "B"
                      : a == redAttributes()     ? "R"
                      : a == boldRedAttributes() ? "BR"
                                                 : "?";
    out += s.string().mid(run.range.location, run.range.length) + QLatin1Char('{') + QLatin1String(tag) +
           QLatin1Char('}');
  }
  return out;
}

// "Hello bold world" with "bold" in bold.
AttributedString sample() {
  // The runs are {0, 6} plain, {6, 4} bold and {10, 6} plain. Changing a word here shifts the
  // ranges in nearly every table below, and the length 16 expected in the log message.
  AttributedString s(QStringLiteral("Hello "));
  s.append(AttributedString(QStringLiteral("bold"), boldAttributes()));
  s.append(AttributedString(QStringLiteral(" world")));
  return s;
}

TEST(AttributedString, AttributesAtIndexWithTheirRun) {
  const AttributedString s = sample();
  const struct {
    int index;
    TextRange run;
    // The plain runs have no font at all, so the mere presence of a font tells the bold run apart.
    // The rows probe the first and last index of each run, where an off-by-one would pick the
    // neighbour.
    bool bold;
  } rows[] = {{0, {0, 6}, false}, {5, {0, 6}, false}, {6, {6, 4}, true}, {9, {6, 4}, true}, {10, {10, 6}, false},
              {15, {10, 6}, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    TextRange range;
    const TextAttributes& a = s.attributesAt(row.index, &range);
    EXPECT_EQ(range, row.run);
    EXPECT_EQ(a.font.has_value(), row.bold);
  }
}

TEST(AttributedString, SubstringKeepsTheRunsItCuts) {
  const AttributedString s = sample();
  const struct {
    // Cuts may start or end inside a run: {4, 4} takes "o " from the plain run and "bo" from the
    // bold one. An empty range at 16, the very end, is valid and gives empty text.
    TextRange range;
    const char* runs;
  } rows[] = {
      {{0, 16}, "Hello {}bold{B} world{}"},
      {{4, 4}, "o {}bo{B}"},
      {{7, 2}, "ol{B}"},
      {{6, 0}, ""},
      {{16, 0}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.runs);
    EXPECT_EQ(spell(s.substring(row.range)), QString::fromUtf8(row.runs));
  }
}

// Ranges from outside (a damaged file, a stale selection) are refused with a log line.
TEST(AttributedString, RangesOutsideTheTextAreRefused) {
  // {17, 0} is refused although it is empty, because it starts past the end. In {5, max} and {max,
  // 1} the sum of location and length exceeds int, so a bounds check that simply added them would
  // overflow.
  const TextRange bad[] = {{-1, 2}, {0, 17}, {17, 0}, {3, -1}, {5, std::numeric_limits<int>::max()},
                           {std::numeric_limits<int>::max(), 1}};
  for (const TextRange& range : bad) {
    SCOPED_TRACE(testing::Message() << range.location << "," << range.length);
    AttributedString s = sample();
    test::LogCapture log;
    EXPECT_TRUE(s.substring(range).isEmpty());
    s.replace(range, QStringLiteral("x"));
    s.replace(range, AttributedString(QStringLiteral("x")));
    s.deleteCharacters(range);
    s.setAttributes(redAttributes(), range);
    s.addAttributes(redAttributes(), range);
    s.removeAttribute(AttributeKey::Font, range);
    // Equality covers characters and attributes, so this one comparison shows that none of the six
    // edits above had an effect.
    EXPECT_EQ(s, sample());
    EXPECT_TRUE(log.contains("outside text of length 16"));
  }
}

TEST(AttributedString, ReplaceWithAttributedText) {
  // Besides plain substitution, the rows cover merging at the seams: "LD" put at 8 inside the bold
  // run yields one run "boLDld", and removing {5, 6} brings "Hello" and "world" together as a
  // single plain run.
  const struct {
    TextRange range;
    AttributedString replacement;
    const char* runs;
  } rows[] = {
      {{6, 4}, AttributedString(QStringLiteral("red"), redAttributes()), "Hello {}red{R} world{}"},
      {{0, 0}, AttributedString(QStringLiteral(">> ")), ">> Hello {}bold{B} world{}"},
      {{8, 0}, AttributedString(QStringLiteral("LD"), boldAttributes()), "Hello {}boLDld{B} world{}"},
      {{5, 6}, AttributedString(), "Helloworld{}"},
      {{0, 16}, AttributedString(QStringLiteral("all"), boldAttributes()), "all{B}"},
      {{16, 0}, AttributedString(QStringLiteral("!"), boldAttributes()), "Hello {}bold{B} world{}!{B}"},
      {{5, 1}, AttributedString(QStringLiteral("*"), boldAttributes()), "Hello{}*bold{B} world{}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.runs);
    AttributedString s = sample();
    s.replace(row.range, row.replacement);
    EXPECT_EQ(spell(s), QString::fromUtf8(row.runs));
  }
}

// Plain text takes the attributes of the first replaced character, or of the one before an empty
// range, or of the one after an empty range at the start.
TEST(AttributedString, ReplaceWithPlainTextInheritsAttributes) {
  // In {5, 3} the first replaced character is the plain space at 5, so "~" is plain although two
  // bold letters go too. At {10, 0} the character before is the bold "d", so "er" extends the bold
  // run.
  const struct {
    TextRange range;
    const char* text;
    const char* runs;
  } rows[] = {
      {{6, 4}, "BOLD", "Hello {}BOLD{B} world{}"},
      {{5, 3}, "~", "Hello~{}ld{B} world{}"},
      {{10, 0}, "er", "Hello {}bolder{B} world{}"},
      {{6, 0}, "x", "Hello x{}bold{B} world{}"},
      {{7, 2}, "", "Hello {}bd{B} world{}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.runs);
    AttributedString s = sample();
    s.replace(row.range, QString::fromUtf8(row.text));
    EXPECT_EQ(spell(s), QString::fromUtf8(row.runs));
  }

  AttributedString startsBold(QStringLiteral("bold"), boldAttributes());
  startsBold.replace(TextRange{0, 0}, QStringLiteral("very "));
  EXPECT_EQ(spell(startsBold), QStringLiteral("very bold{B}"));

  // With no character on either side there is nothing to inherit, so the new text is plain.
  AttributedString empty;
  empty.replace(TextRange{0, 0}, QStringLiteral("new"));
  EXPECT_EQ(spell(empty), QStringLiteral("new{}"));
}

TEST(AttributedString, InsertAppendAndDelete) {
  AttributedString s = sample();
  s.insert(6, AttributedString(QStringLiteral("very "), redAttributes()));
  EXPECT_EQ(spell(s), QStringLiteral("Hello {}very {R}bold{B} world{}"));
  s.deleteCharacters({6, 5});
  EXPECT_EQ(s, sample());
  s.deleteCharacters({0, 6});
  s.append(AttributedString(QStringLiteral("!"), boldAttributes()));
  EXPECT_EQ(spell(s), QStringLiteral("bold{B} world{}!{B}"));

  // The argument is the object being changed, so the inserted text must be its content from before
  // the insertion: "Hello ", then all 16 characters, then "bold world".
  AttributedString twice = sample();  // into itself
  twice.insert(6, twice);
  EXPECT_EQ(twice.string(), QStringLiteral("Hello Hello bold worldbold world"));
  EXPECT_EQ(spell(twice), QStringLiteral("Hello Hello {}bold{B} world{}bold{B} world{}"));
}

TEST(AttributedString, AddSetAndRemoveAttributesOverARange) {
  const struct {
    const char* label;
    // The lambdas capture nothing, which lets them convert to this plain function pointer.
    void (*edit)(AttributedString&);
    const char* runs;
  } rows[] = {
      {"add keeps the others", [](AttributedString& s) { s.addAttributes(redAttributes(), {4, 4}); },
       "Hell{}o {R}bo{BR}ld{B} world{}"},
      {"set replaces them", [](AttributedString& s) { s.setAttributes(redAttributes(), {4, 4}); },
       "Hell{}o bo{R}ld{B} world{}"},
      {"remove one key", [](AttributedString& s) { s.removeAttribute(AttributeKey::Font, {7, 5}); },
       "Hello {}b{B}old world{}"},
      {"remove what is not there", [](AttributedString& s) { s.removeAttribute(AttributeKey::Link, {0, 16}); },
       "Hello {}bold{B} world{}"},
      {"an empty range changes nothing", [](AttributedString& s) { s.setAttributes(redAttributes(), {3, 0}); },
       "Hello {}bold{B} world{}"},
      {"equal neighbours merge", [](AttributedString& s) { s.setAttributes(boldAttributes(), {0, 16}); },
       "Hello bold world{B}"},
  };
  // The range {4, 4} straddles the boundary at 6, so adding red gives "o " only red but "bo" bold
  // and red. Removing the font from {7, 5} leaves "old" without attributes, and it merges with "
  // world".
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    AttributedString s = sample();
    row.edit(s);
    EXPECT_EQ(spell(s), QString::fromUtf8(row.runs));
  }
}

TEST(AttributedString, EqualityComparesCharactersAndAttributes) {
  AttributedString pieces(QStringLiteral("ab"), boldAttributes());
  pieces.append(AttributedString(QStringLiteral("cd"), boldAttributes()));
  EXPECT_EQ(pieces, AttributedString(QStringLiteral("abcd"), boldAttributes()));
  // Appending text with equal attributes extends the last run instead of starting a second one.
  EXPECT_EQ(pieces.runs().size(), 1u);
  EXPECT_FALSE(pieces == AttributedString(QStringLiteral("abcd")));
  EXPECT_FALSE(pieces == AttributedString(QStringLiteral("abce"), boldAttributes()));
  // Attributes belong to characters, so an empty text built with bold equals one built without.
  EXPECT_EQ(AttributedString(), AttributedString(QString(), boldAttributes()));
}

TEST(AttributedString, LineRangesIncludeEveryKindOfTerminator) {
  const struct {
    const char* label;
    QString text;
    // Each range includes its terminator, and the ranges cover the text without gaps. A terminator
    // at the end opens no further empty line: "abc\n" gives only {0, 4}.
    std::vector<TextRange> lines;
  } rows[] = {
      {"empty", QString(), {}},
      {"one line", QStringLiteral("abc"), {{0, 3}}},
      {"line feed at the end", QStringLiteral("abc\n"), {{0, 4}}},
      {"empty line between", QStringLiteral("ab\n\ncd"), {{0, 3}, {3, 1}, {4, 2}}},
      {"CRLF is one terminator", QStringLiteral("ab\r\ncd"), {{0, 4}, {4, 2}}},
      {"CR alone", QStringLiteral("ab\rcd"), {{0, 3}, {3, 2}}},
      {"LF CR is two", QStringLiteral("a\n\rb"), {{0, 2}, {2, 1}, {3, 1}}},
      {"next line", QStringLiteral("a\u0085b"), {{0, 2}, {2, 1}}},
      {"line separator", QStringLiteral("a\u2028b"), {{0, 2}, {2, 1}}},
      {"paragraph separator", QStringLiteral("a\u2029b"), {{0, 2}, {2, 1}}},
      {"only terminators", QStringLiteral("\r\n\r\n"), {{0, 2}, {2, 2}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(AttributedString(row.text).lineRanges(), row.lines);
  }
}

TEST(AttributedString, MutableLinesJoinBackToTheWholeText) {
  AttributedString s(QStringLiteral("first\r\n"));
  s.append(AttributedString(QStringLiteral("a ")));
  s.append(AttributedString(QStringLiteral("bold"), boldAttributes()));
  s.append(AttributedString(QStringLiteral(" word\n\nlast")));

  std::vector<AttributedString> lines = s.mutableLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(spell(lines[0]), QStringLiteral("first\r\n{}"));
  EXPECT_EQ(spell(lines[1]), QStringLiteral("a {}bold{B} word\n{}"));
  EXPECT_EQ(spell(lines[2]), QStringLiteral("\n{}"));
  EXPECT_EQ(spell(lines[3]), QStringLiteral("last{}"));

  AttributedString joined;
  // Splitting cuts the plain run that spans "first\r\n" and "a "; appending has to merge such
  // pieces again for the result to equal the source.
  for (const auto& line : lines) joined.append(line);
  EXPECT_EQ(joined, s);

  const AttributedString before = s;
  // The lines are independent copies, so recolouring one must leave the source text as it was.
  lines[1].setAttributes(redAttributes(), {0, 3});
  EXPECT_EQ(s, before);
  EXPECT_TRUE(AttributedString().mutableLines().empty());
}

TEST(AttributedString, GraphemeClustersAreUserPerceivedCharacters) {
  const struct {
    const char* label;
    QString text;
    // Locations and lengths count UTF-16 units, not code points. The thumb and its skin tone are
    // surrogate pairs, 2 + 2 = 4, so the "a" after them sits at 4; the family is 2 + 1 + 2 + 1 + 2
    // = 8 with its two joiners.
    std::vector<TextRange> clusters;
  } rows[] = {
      {"plain", QStringLiteral("ab"), {{0, 1}, {1, 1}}},
      {"combining accent", QStringLiteral("e\u0301x"), {{0, 2}, {2, 1}}},
      {"two combining marks", QStringLiteral("a\u0308\u0323"), {{0, 3}}},
      {"emoji with skin tone", QStringLiteral("\U0001F44D\U0001F3FDa"), {{0, 4}, {4, 1}}},
      {"family joined by ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), {{0, 8}}},
      {"flag", QStringLiteral("\U0001F1E9\U0001F1EA"), {{0, 4}}},
      {"CRLF", QStringLiteral("\r\n"), {{0, 2}}},
      {"empty", QString(), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(AttributedString(row.text).graphemeClusterRanges(), row.clusters);
  }
}

}  // namespace
}  // namespace quillet
