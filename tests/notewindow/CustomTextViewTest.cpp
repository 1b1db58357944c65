/*
 * Exercises the text view both as a store of attributed text and as an editor: loaded text has to
 * come back unchanged, user edits and pastes raise counted changes, and undo takes back whole
 * steps. A typical test loads a text, starts a ChangeCounter, acts through keys, the clipboard or
 * the range methods, and then compares string, attributes and selection. Texts given to load, and
 * those returned by shown, mark the caret with | and a selection with [ ]. Positions count UTF-16
 * units, with a paragraph break taking one.
 */
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextFrame>

#include "TextEngineFixture.h"

namespace quillet::test {
namespace {

using TextView = TextEngineFixture;

// Sets only the font and the colour; the other attributes keep their defaults, so a test adds just
// what it is about.
TextAttributes attributesWith(const char* family, double size, QColor color) {
  TextAttributes a;
  a.font = Font::withFamily(QString::fromLatin1(family), size);
  a.foregroundColor = color;
  return a;
}

TEST_F(TextView, AttributedStringsComeBackExactly) {
  TextAttributes odd = attributesWith("Courier", 11, Qt::blue);
  odd.font->postScriptName = QStringLiteral("Courier-Oblique");
  odd.fontSizeNumber = 11;
  odd.link = QStringLiteral("https://example.com/a");
  odd.extras.insert(QStringLiteral("NSKern"), 1.5);
  TextAttributes styled = body;
  styled.paragraphStyle = ParagraphStyle{};
  styled.paragraphStyle->alignment = ParagraphStyle::Alignment::Right;
  styled.paragraphStyle->firstLineHeadIndent = 10;
  styled.paragraphStyle->headIndent = 20;

  AttributedString text(QStringLiteral("first "), body);
  text.append(AttributedString(QStringLiteral("odd\n"), odd));  // the paragraph break has its own attributes
  text.append(AttributedString(QStringLiteral("right\n"), styled));
  text.append(AttributedString(QStringLiteral("\n"), body));
  text.append(AttributedString(QStringLiteral("soft") + QChar(0x2028) + QStringLiteral("break"), body));
  // Ending on a break leaves an empty last paragraph, which has to survive the round trip along
  // with the attributes of the break before it.
  text.append(AttributedString(QStringLiteral("\n"), odd));
  view.setAttributedString(text);
  EXPECT_EQ(view.attributedString(), text) << describe(view.attributedString()).toStdString();
  EXPECT_EQ(view.length(), text.length());
  // Positions 3 to 10 cut through three runs: the end of "first " (0 to 5), all of "odd\n" (6 to
  // 9) and the "r" at 10.
  EXPECT_EQ(view.attributedSubstring({3, 8}), text.substring({3, 8}));
  EXPECT_EQ(view.attributedSubstring({9, 1}).string(), QStringLiteral("\n"));
  EXPECT_EQ(view.attributedSubstring({9, 1}).attributesAt(0), odd);
  // Position 12 lies in "right", whose paragraph starts at 10, so this checks that the alignment
  // reached the document's block format and not just the returned attributes.
  EXPECT_EQ(view.document()->findBlock(12).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // A range that leaves the text gives an empty result and is not cut to fit: the first starts
  // before the text, the second ends one past it.
  EXPECT_TRUE(view.attributedSubstring({-1, 2}).isEmpty());
  EXPECT_TRUE(view.attributedSubstring({0, text.length() + 1}).isEmpty());
}

// Links are drawn in the view's link colour while the text keeps its own colour.
TEST_F(TextView, LinksAreDrawnInTheLinkColourWithoutChangingTheText) {
  TextAttributes linked = attributesWith("Helvetica", 14, Qt::darkGreen);
  linked.link = QStringLiteral("https://example.com/");
  AttributedString text(QStringLiteral("see "), attributesWith("Helvetica", 14, Qt::darkGreen));
  text.append(AttributedString(QStringLiteral("example"), linked));
  view.setAttributedString(text);
  view.setLinkTextColor(QColor(0x3C, 0x75, 0xB8));

  const auto drawnAt = [&](int position) {
    QTextCursor cursor(view.document());
    // QTextCursor::charFormat describes the character before the cursor, so the cursor goes one
    // past the character asked about.
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
  };
  EXPECT_EQ(drawnAt(5), QColor(0x3C, 0x75, 0xB8));
  EXPECT_EQ(drawnAt(1), QColor(Qt::darkGreen));
  // The link colour must stay out of what is read back, or a saved text would take on the colour
  // of the view.
  EXPECT_EQ(view.attributedString(), text);
}

TEST_F(TextView, LineEndsFromOutsideBecomeParagraphBreaks) {
  // The pair "\r\n" has to become one break, not two; a lone "\r" and the paragraph separator
  // become one each.
  view.setAttributedString(AttributedString(QStringLiteral("a\r\nb\rc") + QChar(0x2029) + QStringLiteral("d"), body));
  EXPECT_EQ(view.string(), QStringLiteral("a\nb\nc\nd"));
  // Frame marks would open frames of their own.
  view.setAttributedString(AttributedString(QStringLiteral("x") + QChar(0xFDD0) + QStringLiteral("y"), body));
  // The mark is replaced one for one, so the text keeps its length and later positions do not
  // shift.
  EXPECT_EQ(view.string(), QStringLiteral("x") + QChar(QChar::ReplacementCharacter) + QStringLiteral("y"));
}

TEST_F(TextView, LineRanges) {
  // The lines start at 0, 4, 8, 14 and 15, and the text ends at 19. The line separator at 7 ends a
  // line just as "\n" does, and each line range includes its own end character.
  load(QStringLiteral("one\ntwo") + QChar(0x2028) + QStringLiteral("three\n\nlast"));
  // A position on a line end belongs to the line it closes, so {3, 0} gives {0, 4}. {0, 4} stops
  // right after the first break and does not pull in the next line, while {2, 3} reaches position
  // 4 and therefore covers two lines, {0, 8}. The end of the text, {19, 0}, belongs to the last
  // line.
  const struct {
    TextRange asked;
    TextRange line;
  } cases[] = {
      {{0, 0}, {0, 4}},   {{3, 0}, {0, 4}},   {{4, 0}, {4, 4}},    {{6, 1}, {4, 4}},  {{8, 0}, {8, 6}},
      {{14, 0}, {14, 1}}, {{15, 0}, {15, 4}}, {{19, 0}, {15, 4}},  {{0, 4}, {0, 4}},  {{2, 3}, {0, 8}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view.lineRangeForRange(c.asked), c.line) << c.asked.location << "+" << c.asked.length;
  }
  view.setAttributedString({});
  EXPECT_EQ(view.lineRangeForRange({0, 0}), (TextRange{0, 0}));
}

TEST_F(TextView, LoadingAndRecolouringRaiseNoChangeAndCannotBeUndone) {
  // Created before load, so that a change raised by the loading itself would be counted too.
  ChangeCounter changes(view);
  load(QStringLiteral("some text"));
  view.setTextColor(Qt::darkGreen);
  view.setTextFont(Font::withFamily(QStringLiteral("Courier"), 18));
  EXPECT_EQ(changes.count, 0);
  EXPECT_FALSE(view.document()->isUndoAvailable());
  EXPECT_EQ(view.attributesAt(4).foregroundColor, QColor(Qt::darkGreen));
  EXPECT_EQ(view.attributesAt(4).font, Font::withFamily(QStringLiteral("Courier"), 18));
  EXPECT_EQ(view.typingAttributes().font, Font::withFamily(QStringLiteral("Courier"), 18));
}

TEST_F(TextView, UserEditsRaiseOneChangeEach) {
  load(QStringLiteral("ab|"));
  ChangeCounter changes(view);
  QTest::keyClicks(&view, QStringLiteral("cd"));
  // Each key press counts by itself: two for the letters, a third for the backspace, a fourth for
  // the undo that brings back the "d".
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(view.attributedString(), AttributedString(QStringLiteral("abcd"), body)) << "typed in the typing attributes";
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(changes.count, 3);
  undo();
  EXPECT_EQ(changes.count, 4);
  EXPECT_EQ(view.string(), QStringLiteral("abcd"));

  // A read-only view takes no typing.
  view.setEditable(false);
  QTest::keyClicks(&view, QStringLiteral("x"));
  EXPECT_EQ(view.string(), QStringLiteral("abcd"));
  EXPECT_FALSE(view.shouldChangeTextInRange({0, 1}, QStringLiteral("y")));
}

TEST_F(TextView, TypingIntoAnEmptyViewUsesTheTypingAttributes) {
  view.setAttributedString({});
  TextAttributes seed = attributesWith("Courier", 20, Qt::magenta);
  view.setTypingAttributes(seed);
  QTest::keyClicks(&view, QStringLiteral("hi"));
  EXPECT_EQ(view.attributedString(), AttributedString(QStringLiteral("hi"), seed));
}

TEST_F(TextView, EditingBracketIsOneUndoStep) {
  load(QStringLiteral("abcdef|"));
  ASSERT_TRUE(view.shouldChangeTextInRange({0, 2}, QStringLiteral("X")));
  ChangeCounter changes(view);
  view.beginEditing();
  view.replaceCharactersInRange({0, 2}, AttributedString(QStringLiteral("X"), body));
  // This range is counted in the text the first replacement left: "Xcdef" has its "e" at 3, so the
  // result is "Xcd\nYf".
  view.replaceCharactersInRange({3, 1}, AttributedString(QStringLiteral("\nY"), body));
  view.endEditing();
  EXPECT_EQ(changes.count, 0) << "the caller tells with didChangeText";
  view.didChangeText();
  EXPECT_EQ(shown(), QStringLiteral("Xcd\nYf|"));
  // One undo has to take back both replacements; without the bracket around them they would be
  // separate edits.
  undo();
  EXPECT_EQ(view.string(), QStringLiteral("abcdef"));
  // Out-of-range replacements are refused.
  view.replaceCharactersInRange({5, 9}, AttributedString(QStringLiteral("Z")));
  EXPECT_EQ(view.string(), QStringLiteral("abcdef"));
  EXPECT_FALSE(view.shouldChangeTextInRange({5, 9}, QStringLiteral("Z")));
}

TEST_F(TextView, SelectionFollowsReplacements) {
  load(QStringLiteral("ab[cd]ef"));
  view.replaceCharactersInRange({2, 2}, AttributedString(QStringLiteral("WXYZ"), body));
  EXPECT_EQ(shown(), QStringLiteral("ab[WXYZ]ef")) << "the replaced selection covers the new text";
  load(QStringLiteral("abc|def"));
  view.replaceCharactersInRange({3, 0}, AttributedString(QStringLiteral("12"), body));
  EXPECT_EQ(shown(), QStringLiteral("abc12|def")) << "an insertion at the caret goes before it";
  // Removing two characters before the caret moves it from 5 to 3, so it stays between the same
  // neighbours.
  view.replaceCharactersInRange({0, 2}, AttributedString());
  EXPECT_EQ(shown(), QStringLiteral("c12|def"));
}

TEST_F(TextView, PastedRichTextIsFlattened) {
  load(QStringLiteral("start |"));
  // The clipboard takes ownership of the data in setMimeData, so the test does not delete it.
  QMimeData* data = new QMimeData;
  data->setHtml(QStringLiteral(
      "<p>Hello <b>bold</b> <span style='color:#ff0000'>red</span> <a href='https://example.com'>link</a>"
      "<img src='https://tracker.example.com/pixel.png'></p>"
      "<table><tr><td>c1</td><td>c2</td></tr></table>"
      "<p><span style='font-family:Zereredore'>!</span> box</p>"));
  // Offered beside the HTML to show that the rich form wins when both are there.
  data->setText(QStringLiteral("ignored plain text"));
  QApplication::clipboard()->setMimeData(data);
  ChangeCounter changes(view);
  view.paste();
  EXPECT_EQ(changes.count, 1);
  const AttributedString text = view.attributedString();
  // Each table cell becomes a line of its own, and the blocks are joined by single breaks with
  // none left over at the end.
  EXPECT_EQ(text.string(), QStringLiteral("start Hello bold red link\nc1\nc2\n! box"));
  EXPECT_EQ(view.selectedRange(), (TextRange{text.length(), 0}));
  const int bold = int(text.string().indexOf(QStringLiteral("bold")));
  EXPECT_TRUE(text.attributesAt(bold).font->bold);
  EXPECT_EQ(text.attributesAt(bold).foregroundColor, body.foregroundColor) << "unstated colours are the typing colour";
  const int red = int(text.string().indexOf(QStringLiteral("red")));
  EXPECT_EQ(text.attributesAt(red).foregroundColor, QColor(0xff, 0, 0));
  const int link = int(text.string().indexOf(QStringLiteral("link")));
  EXPECT_EQ(text.attributesAt(link).link, QStringLiteral("https://example.com"));
  EXPECT_FALSE(text.string().contains(QChar::ObjectReplacementCharacter)) << "no image came in";
  for (const auto& run : text.runs()) EXPECT_FALSE(run.attributes.attachment);
  EXPECT_FALSE(view.document()->rootFrame()->childFrames().size()) << "no table came in";
  const int box = int(text.string().lastIndexOf(QLatin1Char('!')));
  // The box is recognised by its font as well as its character, so this also proves that the font
  // family came through the paste.
  EXPECT_EQ(processor.rangeOfUncheckedBox(text.substring({box, 1})), (TextRange{0, 1}));
  undo();
  EXPECT_EQ(view.string(), QStringLiteral("start "));
}

TEST_F(TextView, PastedPlainTextTakesTheTypingAttributes) {
  load(QStringLiteral("☐| x"));
  QMimeData* data = new QMimeData;
  // A lone high surrogate is not valid UTF-16 text, yet it has to arrive as it is.
  data->setText(QStringLiteral("pasted") + QChar(0xD800));
  QApplication::clipboard()->setMimeData(data);
  view.paste();
  const AttributedString text = view.attributedString();
  // The notation's ☐ is stored in the view as "!", which is why the string starts with that
  // character.
  EXPECT_EQ(text.string(), QStringLiteral("!pasted") + QChar(0xD800) + QStringLiteral(" x"));
  EXPECT_FALSE(text.attributesAt(1).arrowCursor) << "the box's cursor does not spread into pasted text";
}

}  // namespace
}  // namespace quillet::test
