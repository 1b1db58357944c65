#include "TextEngineFixture.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"

namespace quillet::test {
namespace {

using ReturnAndClick = TextEngineFixture;

// One press of Return. Both strings carry the caret, so a case checks the text and the caret
// position together; the name only labels a failure.
struct ReturnCase {
  const char* name;
  const char16_t* before;  // notation with the caret
  const char16_t* after;
};

const ReturnCase kReturnCases[] = {
    {"box line continues", u"☐ buy milk|", u"☐ buy milk\n☐ |"},
    {"checked box line continues unchecked", u"☑ done|", u"☑ done\n☐ |"},
    {"box alone ends the list", u"☐ |", u"\n|"},
    {"checked box alone ends the list", u"a\n☑ |", u"a\n\n|"},
    {"box without its space is more than a marker", u"☐|", u"☐\n☐ |"},
    {"number continues", u"9 nine|", u"9 nine\n10 |"},
    {"leading zeros are read as a number", u"007 bond|", u"007 bond\n8 |"},
    {"number alone ends the list", u"12 |", u"\n|"},
    {"number and more spaces is no lone marker", u"1 2 |", u"1 2 \n2 |"},
    {"a number too large is not continued", u"99999999999999999999 x|", u"99999999999999999999 x\n|"},
    {"the largest number is not wrapped", u"9223372036854775807 x|", u"9223372036854775807 x\n|"},
    {"bullet continues", u"• one|", u"• one\n• |"},
    {"bullet alone ends the list", u"• |", u"\n|"},
    {"bullet and a number is no lone marker", u"• 5|", u"• 5\n• |"},
    {"bullet line holding a number continues", u"• buy 2 apples|", u"• buy 2 apples\n• |"},
    {"return inside a bullet line", u"• ab|cd", u"• ab\n• |cd"},
    {"return inside a box line", u"☐ ab|cd", u"☐ ab\n☐ |cd"},
    {"plain line: nothing more", u"plain|", u"plain\n|"},
    {"time of day in a sentence: nothing more", u"meet at 10 30|", u"meet at 10 30\n|"},
    {"bullet in mid-line continues", u"see • here|", u"see • here\n• |"},
    {"box in mid-line continues", u"buy ☐ milk|", u"buy ☐ milk\n☐ |"},
    {"checked box in mid-line continues unchecked", u"done ☑|", u"done ☑\n☐ |"},
    {"a box before a number wins", u"1 ☐ task|", u"1 ☐ task\n☐ |"},
    {"a number marker before a bullet wins", u"3 see • here|", u"3 see • here\n4 |"},
    {"mid-line marker alone is still more than a marker", u" • |", u" • \n• |"},
    {"mid-line box alone keeps the text before it", u"x ☐ |", u"x ☐ \n☐ |"},
    {"return inside a line after its mid-line bullet", u"see • he|re", u"see • he\n• |re"},
    {"return before a mid-line bullet: nothing more", u"see |• here", u"see \n|• here"},
    {"quotation marks in the text font are no box", u"say \"hi\"|", u"say \"hi\"\n|"},
    {"return at the start of a list line", u"|• one", u"\n|• one"},
    {"only the line just ended counts", u"• a\nplain|", u"• a\nplain\n|"},
};

TEST_F(ReturnAndClick, ReturnContinuesOrEndsTheList) {
  for (const ReturnCase& c : kReturnCases) {
    SCOPED_TRACE(c.name);
    load(QString::fromUtf16(c.before));
    pressReturn();
    EXPECT_EQ(shown(), QString::fromUtf16(c.after));
  }
}

// A list command on a selection that starts inside a line puts the marker there; Return goes on with it.
TEST_F(ReturnAndClick, ReturnContinuesListsMadeInsideALine) {
  struct Case {
    const char* name;
    const char16_t* selection;
    void (TextProcessor::*command)();
    const char16_t* afterReturn;
  };
  const Case cases[] = {
      {"bullets", u"notes: [one]", &TextProcessor::toggleBulletList, u"notes: • one\n• |"},
      {"task boxes", u"todo: [call]", &TextProcessor::toggleTaskList, u"todo: ☐ call\n☐ |"},
      {"over two lines", u"a: [x\ny]", &TextProcessor::toggleBulletList, u"a: • x\n• y\n• |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(QString::fromUtf16(c.selection));
    (processor.*c.command)();
    view.moveToEndOfDocument();
    pressReturn();
    EXPECT_EQ(shown(), QString::fromUtf16(c.afterReturn));
  }
}

// The line break and the marker are separate edits, each with its own signal and undo step. The
// first undo therefore leaves "• one\n", and only the second removes the line break.
TEST_F(ReturnAndClick, ReturnIsTwoUndoStepsAndTwoChanges) {
  load(QStringLiteral("• one|"));
  // Connected after load(), so only what Return causes is counted.
  ChangeCounter changes(view);
  pressReturn();
  EXPECT_EQ(changes.count, 2) << "the line break, then the marker";
  undo();
  EXPECT_EQ(shownText(), QStringLiteral("• one\n"));
  undo();
  EXPECT_EQ(shownText(), QStringLiteral("• one"));

  // Ending a list is split the same way: one undo brings the bullet back but leaves the line
  // break, giving "• \n" and not "• ".
  load(QStringLiteral("• |"));
  pressReturn();
  undo();
  EXPECT_EQ(shownText(), QStringLiteral("• \n"));
}

TEST_F(ReturnAndClick, ReturnInNonEditableViewChangesNothing) {
  load(QStringLiteral("• one|"));
  view.setEditable(false);
  ChangeCounter changes(view);
  pressReturn();
  EXPECT_EQ(shownText(), QStringLiteral("• one"));
  EXPECT_EQ(changes.count, 0);
}

TEST_F(ReturnAndClick, ViewWithoutProcessorIsPlain) {
  CustomTextView plain;
  plain.resize(300, 200);
  plain.show();
  plain.setAttributedString(decode(QStringLiteral("• one\n☐ box")));
  plain.moveToEndOfDocument();
  // "• one\n" takes up indexes 0 to 5, so 6 is the box.
  const QRect box = plain.characterRect(6);
  // A quarter of the width past the centre lies in the right half, where a click would toggle the
  // box if a processor were installed. Here it only puts the caret behind the box, at 7.
  QTest::mouseClick(plain.viewport(), Qt::LeftButton, {}, box.center() + QPoint(box.width() / 4, 0));
  EXPECT_EQ(encode(plain.attributedString()), QStringLiteral("• one\n☐ box")) << "no toggle";
  EXPECT_EQ(plain.selectedRange(), (TextRange{7, 0})) << "the click moved the caret";
  plain.moveToEndOfDocument();
  QTest::keyClick(&plain, Qt::Key_Return);
  EXPECT_EQ(encode(plain.attributedString()), QStringLiteral("• one\n☐ box\n"));
}

// Clicks are placed from the rectangles the view draws its characters in.
TEST_F(ReturnAndClick, ClickOnTheRightHalfOfABoxTogglesIt) {
  load(QStringLiteral("☐ first\nplain ! text|"));
  const QRect box = view.characterRect(0);
  // With an empty rectangle the two click points below would not stand for two halves of a box.
  ASSERT_FALSE(box.isEmpty());
  const QPoint rightHalf(box.left() + box.width() * 3 / 4, box.center().y());
  // The lower bound keeps the point on the box when it is narrow: a width of 3 gives 3 / 4 - 1 =
  // -1, which becomes 0.
  const QPoint leftHalf(box.left() + std::max(0, box.width() / 4 - 1), box.center().y());

  ChangeCounter changes(view);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rightHalf);
  EXPECT_EQ(shown(), QStringLiteral("☑ first\nplain ! text|")) << "ticked, the caret stays";
  EXPECT_EQ(changes.count, 1) << "saved at once";
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rightHalf);
  EXPECT_EQ(shownText(), QStringLiteral("☐ first\nplain ! text"));

  // The left half gives the index before the box (-1 here): an ordinary click.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, leftHalf);
  EXPECT_EQ(shown(), QStringLiteral("|☐ first\nplain ! text"));

  // An exclamation mark in the text font is an ordinary character.
  const QRect bang = view.characterRect(14);
  // The mark is at index 14, and its right edge puts the caret at 15. A check of the character
  // without its font would take it for an unchecked box.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(bang.right(), bang.center().y()));
  EXPECT_EQ(shown(), QStringLiteral("☐ first\nplain !| text"));
}

TEST_F(ReturnAndClick, TickIsOneUndoStepAndKeepsTheBoxAttributes) {
  load(QStringLiteral("☐ task|"));
  const AttributedString before = view.attributedString();
  // The call both answers and acts: false means the box has used the click and the caret must stay
  // where it is.
  EXPECT_FALSE(processor.shouldMoveInsertionPointForClick(0));
  const AttributedString ticked = view.attributedString();
  // The raw string is compared here, without the notation: a checked box is stored as a quotation
  // mark in the box font.
  EXPECT_EQ(ticked.string(), QStringLiteral("\" task"));
  // Ticking may change the character only, so the attributes from before the click are the
  // expected ones.
  TextAttributes checked = before.attributesAt(0);
  EXPECT_EQ(ticked.attributesAt(0), checked) << describe(ticked).toStdString();
  undo();
  EXPECT_EQ(view.attributedString(), before);
}

TEST_F(ReturnAndClick, ClickIndexesOutsideTheTextAreOrdinary) {
  load(QStringLiteral("☐ a"));
  // The text has three characters: -1 and 3 lie just outside it, and 1 is the space after the box,
  // which is not part of the box.
  EXPECT_TRUE(processor.shouldMoveInsertionPointForClick(-1));
  EXPECT_TRUE(processor.shouldMoveInsertionPointForClick(3));
  EXPECT_TRUE(processor.shouldMoveInsertionPointForClick(1));
  EXPECT_EQ(shownText(), QStringLiteral("☐ a"));

  // A box that is the last character: the replacement stays inside the text.
  load(QStringLiteral("x☐"));
  EXPECT_FALSE(processor.shouldMoveInsertionPointForClick(1));
  EXPECT_EQ(shownText(), QStringLiteral("x☑"));
  // A box glued to a word takes no letter with it.
  load(QStringLiteral("☐word"));
  EXPECT_FALSE(processor.shouldMoveInsertionPointForClick(0));
  EXPECT_EQ(shownText(), QStringLiteral("☑word"));

  // In a view that is not editable the click is swallowed and nothing changes.
  load(QStringLiteral("☐ a"));
  view.setEditable(false);
  EXPECT_FALSE(processor.shouldMoveInsertionPointForClick(0));
  EXPECT_EQ(shownText(), QStringLiteral("☐ a"));
}

TEST_F(ReturnAndClick, PointerIsAnArrowOverBoxes) {
  load(QStringLiteral("☐ task"));
  const QRect box = view.characterRect(0);
  EXPECT_EQ(view.cursorShapeAt(box.center()), Qt::ArrowCursor);
  const QRect letter = view.characterRect(3);
  EXPECT_EQ(view.cursorShapeAt(letter.center()), Qt::IBeamCursor);
  // The shape must also reach the viewport when the pointer moves, so a move without buttons is
  // sent straight to it, with no need for the real pointer.
  QMouseEvent move(QEvent::MouseMove, QPointF(box.center()), view.viewport()->mapToGlobal(QPointF(box.center())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// What the editor hands to the note file and gets back on the next load keeps working as lists.
TEST_F(ReturnAndClick, ListsSurviveTakingTheTextOutAndLoadingItAgain) {
  load(QStringLiteral("[task\nstep\nidea]"));
  processor.toggleTaskList();
  // The boxes went to all three selected lines; the selection is cut down to a caret at the start
  // so that only the first line gets a number.
  view.setSelectedRange({0, 0});
  processor.toggleLineNumberAtInsertionPoint();
  const AttributedString saved = view.attributedString();
  // The note file holds RTF: what comes back from it must work as lists just the same.
  const std::optional<AttributedString> fromFile = RTFReader::read(RTFWriter::write(saved));
  ASSERT_TRUE(fromFile);

  for (const auto& [label, loaded] : {std::pair{"as handed out", saved}, std::pair{"through RTF", *fromFile}}) {
    SCOPED_TRACE(label);
    CustomTextView reloaded;
    reloaded.resize(480, 320);
    TextProcessor engine;
    engine.setTextView(&reloaded);
    reloaded.setAttributedString(loaded);
    EXPECT_EQ(reloaded.attributedString(), loaded);
    EXPECT_EQ(encode(reloaded.attributedString()), QStringLiteral("1 ☐ task\n☐ step\n☐ idea"));
    // "1 ☐ task\n" is nine characters long, so index 9 is the box of the second line. The tick
    // shows up in the last comparison, next to the new box that Return adds.
    EXPECT_FALSE(engine.shouldMoveInsertionPointForClick(9));
    reloaded.moveToEndOfDocument();
    QTest::keyClick(&reloaded, Qt::Key_Return);
    EXPECT_EQ(encode(reloaded.attributedString()), QStringLiteral("1 ☐ task\n☑ step\n☐ idea\n☐ "));
  }
}

}  // namespace
}  // namespace quillet::test
