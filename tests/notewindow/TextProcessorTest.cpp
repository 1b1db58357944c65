/*
 * Checks how list markers are recognised, built and toggled on single lines, and what installing
 * the processor does to a view. The lines mostly come from decode(), which gives box glyphs the
 * box font and all other characters the body font; the queries need that difference to tell a box
 * from an ordinary exclamation or quotation mark. Queries and toggles work on the strings passed
 * to them, so only the installing test looks at a view's content.
 */
#include "TextEngineFixture.h"

namespace quillet::test {
namespace {

using LineMarkers = TextEngineFixture;
// The location of a bullet or box that was not found, with length 0. A missing line number is
// reported differently, as {0, 0}.
constexpr int kNotFound = TextProcessor::NSNotFound;

// The expected answers for one line. lineNumberLength counts the digits at the very start without
// the space after them, so "12 \n" gives 2.
struct QueryCase {
  const char16_t* line;  // notation
  bool hasBullet, hasCheckBox, hasLineNumber, hasOnlyLineNumber, hasOnlyBullet;
  int lineNumberLength;
};

// hasLineNumber and the number's range follow different rules. "12\n" has a range of 2 but no line
// number, as no space follows; "meet at 10 30\n" has a line number because of "10 ", but an empty
// range because the line does not start with it. A bullet counts wherever it stands, and "• 5 \n"
// still passes as a bullet alone.
const QueryCase kQueryCases[] = {
    {u"", false, false, false, false, false, 0},
    {u"12 \n", false, false, true, true, false, 2},
    {u"12\n", false, false, false, false, false, 2},
    {u"meet at 10 30\n", false, false, true, false, false, 0},
    {u"• \n", true, false, false, false, true, 0},
    {u"• 5 \n", true, false, true, false, true, 0},
    {u"• a\n", true, false, false, false, false, 0},
    {u"•• \n", true, false, false, false, false, 0},
    {u"•\n", true, false, false, false, false, 0},
    {u"words • in the middle", true, false, false, false, false, 0},
    {u"a \"quoted\" word!\n", false, false, false, false, false, 0},
    {u"☐ task\n", false, true, false, false, false, 0},
    {u"☑ done 2 days\n", false, true, true, false, false, 0},
    {u"1\u0301 \n", false, false, false, false, false, 0},  // a digit with an accent is no digit
};

TEST_F(LineMarkers, QueriesOnOneLine) {
  for (const QueryCase& c : kQueryCases) {
    const AttributedString line = decode(QString::fromUtf16(c.line));
    SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
    EXPECT_EQ(processor.hasBullet(line), c.hasBullet);
    EXPECT_EQ(processor.hasCheckBox(line), c.hasCheckBox);
    EXPECT_EQ(processor.hasLineNumber(line), c.hasLineNumber);
    EXPECT_EQ(processor.hasOnlyLineNumber(line), c.hasOnlyLineNumber);
    EXPECT_EQ(processor.hasOnlyBullet(line), c.hasOnlyBullet);
    EXPECT_EQ(processor.rangeOfLineNumber(line), (TextRange{0, c.lineNumberLength}));
    // With a length of 0 this expects an empty string.
    EXPECT_EQ(processor.lineNumber(line).string(), line.string().left(c.lineNumberLength));
    if (!c.hasBullet) {
      EXPECT_EQ(processor.rangeOfBullet(line), (TextRange{kNotFound, 0}));
    }
  }
}

TEST_F(LineMarkers, BoxesAreFoundByTheirFontWhereverTheyStand) {
  // At the start, at any size.
  for (double size : {9.0, 14.0, 48.0}) {
    // The builders add a space after the glyph; the range covers the glyph alone.
    EXPECT_EQ(processor.rangeOfCheckedBox(TextProcessor::taskCheckedStringWith(body, size)), (TextRange{0, 1}));
    EXPECT_EQ(processor.rangeOfUncheckedBox(TextProcessor::taskUncheckedStringWith(body, size)), (TextRange{0, 1}));
    EXPECT_EQ(processor.rangeOfCheckedBox(TextProcessor::taskCheckedString(size)), (TextRange{0, 1}));
  }
  // In the middle of a line.
  EXPECT_EQ(processor.rangeOfUncheckedBox(decode(QStringLiteral("ab ☐ c"))), (TextRange{3, 1}));
  // Only the first occurrence counts: an ordinary quotation mark before hides a box after it.
  EXPECT_EQ(processor.rangeOfCheckedBox(decode(QStringLiteral("\"x ☑ y"))), (TextRange{kNotFound, 0}));
  // The same characters in the text font, or without any font, are text.
  EXPECT_EQ(processor.rangeOfUncheckedBox(decode(QStringLiteral("!"))), (TextRange{kNotFound, 0}));
  // This string has no attributes at all, so the search must cope with a missing font.
  EXPECT_EQ(processor.rangeOfCheckedBox(AttributedString(QStringLiteral("\""))), (TextRange{kNotFound, 0}));
  // The bullet here is in the text font: unlike a box, it is found by its character.
  EXPECT_EQ(processor.rangeOfBullet(decode(QStringLiteral("a•b"))), (TextRange{1, 1}));
}

TEST_F(LineMarkers, Builders) {
  // The paragraph style and the link are there to show where given attributes end up: on the whole
  // bullet string, but only on the space after a box.
  TextAttributes given = body;
  given.paragraphStyle = ParagraphStyle{};
  given.paragraphStyle->alignment = ParagraphStyle::Alignment::Center;
  given.link = QStringLiteral("https://example.com");

  // The 3 leaves no trace in the result, which has exactly the given attributes.
  const AttributedString bullet = TextProcessor::bulletStringWith(given, 3);
  EXPECT_EQ(bullet, AttributedString(QStringLiteral("• "), given));

  const AttributedString box = TextProcessor::taskUncheckedStringWith(given, 17);
  // Stops the test on a wrong string, because both of its characters are looked at below.
  ASSERT_EQ(box.string(), QStringLiteral("! "));
  TextAttributes glyph;  // exactly four attributes: no paragraph style, no link
  glyph.font = TextProcessor::boxFont(17);
  // Follows the size passed to the builder, 17, and not the body font's 14.
  glyph.fontSizeNumber = 17;
  glyph.foregroundColor = body.foregroundColor;
  glyph.arrowCursor = true;
  EXPECT_EQ(box.attributesAt(0), glyph);
  EXPECT_EQ(box.attributesAt(1), given);
  EXPECT_EQ(box.attributesAt(0).font->family, QStringLiteral("Zereredore"));
  EXPECT_EQ(box.attributesAt(0).font->postScriptName, QStringLiteral("Zereredore-Regular"));

  const AttributedString plain = TextProcessor::taskCheckedString(12);
  EXPECT_EQ(plain.string(), QStringLiteral("\" "));
  EXPECT_FALSE(plain.attributesAt(0).foregroundColor);
  EXPECT_TRUE(plain.attributesAt(1).isEmpty());

  // Attributes without a colour still give a box.
  const AttributedString colourless = TextProcessor::taskCheckedStringWith({}, 12);
  // The box is recognised by its font, so a missing colour does not matter.
  EXPECT_EQ(processor.rangeOfCheckedBox(colourless), (TextRange{0, 1}));
}

TEST_F(LineMarkers, PerLineTogglesAppendEveryLine) {
  // The box toggle removes a checked box as well as an unchecked one; it does not switch between
  // them.
  const struct {
    const char16_t* line;
    bool bullet;  // else the box toggle
    const char16_t* appended;
  } cases[] = {
      {u"• a\n", true, u"a\n"},
      {u"a\n", true, u"• a\n"},
      {u"\n", true, u"• \n"},
      {u"☑ a\n", false, u"a\n"},
      {u"☐ a\n", false, u"a\n"},
      {u"a\n", false, u"☐ a\n"},
  };
  for (const auto& c : cases) {
    AttributedString line = decode(QString::fromUtf16(c.line));
    // The "x" is already there so that a toggle which replaced the result instead of adding to it
    // would fail.
    AttributedString result = decode(QStringLiteral("x"));
    if (c.bullet) processor.toggleBulletOnLine(line, result);
    else processor.toggleCheckboxOnLine(line, result);
    EXPECT_EQ(encode(result), QStringLiteral("x") + QString::fromUtf16(c.appended));
  }
  // A line without even a line break adds nothing, while "\n" above does get a bullet.
  AttributedString empty, result;
  processor.toggleBulletOnLine(empty, result);
  EXPECT_TRUE(result.isEmpty());
}

TEST_F(LineMarkers, InstallingGivesTheDefaultFontAndTheThemeColour) {
  // Changed after the fixture has installed the processor, so the new values must be picked up
  // when it is installed again below.
  preferences.setDefaultFontName(QStringLiteral("Courier"));
  preferences.setDefaultFontSize(21);
  themes.setCurrentTheme(QLTheme::greenTheme());
  CustomTextView other;
  TextAttributes red;
  red.foregroundColor = QColor(Qt::red);
  red.font = Font::withFamily(QStringLiteral("Helvetica"), 9);
  other.setAttributedString(AttributedString(QStringLiteral("old text"), red));
  // Connected after the text is set and before the processor is installed, so it sees the
  // recolouring alone.
  test::ChangeCounter changes(other);

  // A processor serves one view at a time: taking on this one must also clear the link held by the
  // fixture's view.
  processor.setTextView(&other);
  EXPECT_EQ(other.processor(), &processor);
  EXPECT_EQ(view.processor(), nullptr) << "the previous view is let go";
  EXPECT_EQ(other.textFont(), Font::named(QStringLiteral("Courier"), 21));
  EXPECT_EQ(other.typingAttributes().foregroundColor, QLTheme::greenTheme().textColor);
  const AttributedString text = other.attributedString();
  EXPECT_EQ(text.attributesAt(0).font, Font::named(QStringLiteral("Courier"), 21));
  // Index 7 is the last character of "old text", so the new colour has reached the end of the
  // text.
  EXPECT_EQ(text.attributesAt(7).foregroundColor, QLTheme::greenTheme().textColor);
  EXPECT_EQ(changes.count, 0) << "recolouring is no edit";
  EXPECT_FALSE(other.document()->isUndoAvailable());

  processor.setTextView(nullptr);
  EXPECT_EQ(other.processor(), nullptr);
}

}  // namespace
}  // namespace quillet::test
