/*
 * Runs the list and font commands of TextProcessor on a text view and compares text, selection,
 * attributes, change counts and undo steps. One table of before and after texts describes the list
 * commands, and three tests walk it: for the results, for undo and for a read-only view. In the
 * notation | is the caret, [ ] a selection, and ☐ and ☑ are boxes. In the view itself a box is an
 * ordinary character in the box font, "!" for ☐, so view.string() and shownText() differ for the
 * same text, and the font decides whether such a character is a box.
 */
#include <QScrollBar>
#include <functional>

#include "TextEngineFixture.h"
#include "platform/text/FontManager.h"

namespace quillet::test {
namespace {

using ListCommands = TextEngineFixture;

// One row of the table: the command is run on the text and selection of `before` and has to
// produce exactly those of `after`.
struct CommandCase {
  const char* name;
  const char16_t* before;  // notation, with the selection
  // A pointer to a member function, so a row can name any command without arguments and the tests
  // can call it on the fixture's processor.
  void (TextProcessor::*command)();
  const char16_t* after;   // notation, with the selection
};

// Over a range each line is judged by itself: a line with the marker loses it, one without gains
// it. Numbers come from the line's place in the range, not from the numbers already there: in "a,
// 7 b, c" the second line loses its 7 but still counts, so the third gets 3. A marker counts only
// at the start of a line, and a number there needs a space after it, so "2024" is text and becomes
// "1 2024". The selection has to grow or shrink with the markers.
const CommandCase kCommandCases[] = {
    // At the caret.
    {"bullet on an empty line", u"|", &TextProcessor::toggleBulletList, u"• |"},
    {"bullet off an empty bullet line", u"• |", &TextProcessor::toggleBulletList, u"|"},
    {"bullet on, caret inside the line", u"ab|c\nnext", &TextProcessor::toggleBulletList, u"• ab|c\nnext"},
    {"bullet off, caret after", u"• abc|\nnext", &TextProcessor::toggleBulletList, u"abc|\nnext"},
    {"bullet on the empty last line", u"one\n|", &TextProcessor::toggleBulletList, u"one\n• |"},
    {"bullet in mid-line is text: a marker comes", u"a • b|", &TextProcessor::toggleBulletList, u"• a • b|"},
    {"bullet without its space goes alone", u"•abc|", &TextProcessor::toggleBulletList, u"abc|"},
    {"box on", u"task|", &TextProcessor::toggleTaskList, u"☐ task|"},
    {"unchecked box off", u"☐ task|", &TextProcessor::toggleTaskList, u"task|"},
    {"checked box removed, not unchecked", u"☑ done|", &TextProcessor::toggleTaskList, u"done|"},
    {"quotation mark in body font is no box", u"\"quoted\"|", &TextProcessor::toggleTaskList,
     u"☐ \"quoted\"|"},
    {"number on starts at 1", u"item|", &TextProcessor::toggleNumberedList, u"1 item|"},
    {"number off with its space", u"12 item|", &TextProcessor::toggleNumberedList, u"item|"},
    {"a number inside the text: nothing to add or remove", u"meet at 10 30|",
     &TextProcessor::toggleNumberedList, u"meet at 10 30|"},
    {"digits without a space are text", u"2024|", &TextProcessor::toggleNumberedList, u"1 2024|"},
    // Over a range.
    {"bullets invert line by line", u"[one\n• two\nthree]", &TextProcessor::toggleBulletList,
     u"[• one\ntwo\n• three]"},
    {"range ending with a line end leaves the next line", u"[one\ntwo\n]three", &TextProcessor::toggleBulletList,
     u"[• one\n• two\n]three"},
    {"range starting inside a line marks at its start", u"ab[cd\nef]", &TextProcessor::toggleBulletList,
     u"ab[• cd\n• ef]"},
    {"an empty line of the range gets a bullet", u"[• one\ntwo\n\n]", &TextProcessor::toggleBulletList,
     u"[one\n• two\n• \n]"},
    {"boxes over mixed lines", u"[☑ a\n☐ b\nc]", &TextProcessor::toggleTaskList, u"[a\nb\n☐ c]"},
    {"numbers by position", u"[a\nb\nc]", &TextProcessor::toggleNumberedList, u"[1 a\n2 b\n3 c]"},
    {"numbers off", u"[1 a\n2 b\n3 c]", &TextProcessor::toggleNumberedList, u"[a\nb\nc]"},
    {"a numbered line loses its number, the count goes on", u"[a\n7 b\nc]", &TextProcessor::toggleNumberedList,
     u"[1 a\nb\n3 c]"},
    {"a time of day is left alone and counted", u"[a\nmeet at 10 30\nc]", &TextProcessor::toggleNumberedList,
     u"[1 a\nmeet at 10 30\n3 c]"},
    {"a mid-line box is text: the line gets a real one", u"[x ☐ y]", &TextProcessor::toggleTaskList,
     u"[☐ x ☐ y]"},
    // Several ranges, each by itself.
    {"two ranges", u"[a]\nb\n[c]", &TextProcessor::toggleBulletList, u"[• a]\nb\n[• c]"},
    {"two ranges, numbers", u"[a\nb]\nx\n[c\nd]", &TextProcessor::toggleNumberedList, u"[1 a\n2 b]\nx\n[1 c\n2 d]"},
};

TEST_F(ListCommands, TableOfCommands) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    load(QString::fromUtf16(c.before));
    // Started after load, so only what the command raises is counted.
    ChangeCounter changes(view);
    (processor.*c.command)();
    EXPECT_EQ(shown(), QString::fromUtf16(c.after));
    // One edit per range at most, and none when nothing changed.
    const bool changed = encode(decode(QString::fromUtf16(c.before))) != shownText();
    if (changed) {
      EXPECT_GE(changes.count, 1);
      // With two selected ranges up to two changes are allowed, as each range is edited by itself.
      EXPECT_LE(changes.count, int(view.selectedRanges().size()));
    } else {
      EXPECT_EQ(changes.count, 0);
    }
  }
}

TEST_F(ListCommands, EachCommandIsOneUndoStep) {
  for (const CommandCase& c : kCommandCases) {
    if (QString::fromUtf16(c.before).count(QLatin1Char('[')) > 1) continue;  // several ranges: one step each
    SCOPED_TRACE(c.name);
    load(QString::fromUtf16(c.before));
    const AttributedString original = view.attributedString();
    (processor.*c.command)();
    // A row such as "meet at 10 30" changes nothing, so there is no step to undo and no change to
    // expect.
    if (view.attributedString() == original) continue;
    // Created after the command, so the count of 1 belongs to the undo alone.
    ChangeCounter changes(view);
    undo();
    EXPECT_EQ(describe(view.attributedString()), describe(original));
    EXPECT_EQ(changes.count, 1) << "undo raises text-did-change";
  }
}

TEST_F(ListCommands, TheSelectionStaysInView) {
  QString text;
  for (int i = 1; i <= 200; ++i) text += QStringLiteral("line %1\n").arg(i);
  const int start = int(text.indexOf(QStringLiteral("line 150"))), end = int(text.indexOf(QStringLiteral("line 156")));
  // Whether the caret at `position` shows in the editor's viewport.
  const auto shown = [this](int position) {
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    return view.viewport()->rect().intersects(view.cursorRect(cursor));
  };
  for (auto command : {&TextProcessor::toggleBulletList, &TextProcessor::toggleNumberedList, &TextProcessor::toggleTaskList}) {
    load(text);
    view.setSelectedRange({start, end - start});
    view.ensureCursorVisible();
    QApplication::processEvents();
    // These two are conditions of the test: if the selection were out of sight or the view still
    // at the top, the checks after the command would prove nothing.
    ASSERT_TRUE(shown(start) || shown(end));
    ASSERT_GT(view.verticalScrollBar()->value(), 0);
    (processor.*command)();
    QApplication::processEvents();
    // Read again, because the added markers have moved the end of the selection.
    const TextRange selection = view.selectedRange();
    EXPECT_GT(selection.length, 0);
    // One visible end is enough, since the selection may be taller than the viewport.
    EXPECT_TRUE(shown(selection.location) || shown(selection.end())) << "the selection stays in view";
    EXPECT_GT(view.verticalScrollBar()->value(), 0) << "not scrolled to the top";
  }
}

TEST_F(ListCommands, NonEditableViewIsLeftUnchanged) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    load(QString::fromUtf16(c.before));
    // Switched off only after loading, so the text and selection are in place when the command is
    // refused.
    view.setEditable(false);
    const AttributedString original = view.attributedString();
    ChangeCounter changes(view);
    (processor.*c.command)();
    EXPECT_EQ(view.attributedString(), original);
    EXPECT_EQ(changes.count, 0);
    // The view is shared by the whole loop, so the next row has to find it editable again.
    view.setEditable(true);
  }
}

TEST_F(ListCommands, MarkersTakeTheirAttributesFromTheLineOrTheTyping) {
  TextAttributes red = body;
  red.foregroundColor = QColor(Qt::red);
  red.font = Font::withFamily(QStringLiteral("Courier"), 20);
  AttributedString text(QStringLiteral("big\n"), red);
  text.append(AttributedString(QStringLiteral("plain"), body));
  // The two lines differ in font, size and colour, so a marker that took its looks from the wrong
  // line would show.
  view.setAttributedString(text);

  view.setSelectedRange({0, view.length()});
  processor.toggleTaskList();
  const AttributedString boxed = view.attributedString();
  ASSERT_EQ(boxed.string(), QStringLiteral("! big\n! plain"));
  // The box glyph: exactly the box font at the line's size, its colour, the arrow and the size number.
  TextAttributes box;
  box.font = TextProcessor::boxFont(20);
  box.fontSizeNumber = 20;
  box.foregroundColor = QColor(Qt::red);
  box.arrowCursor = true;
  // Compared as a whole, so an attribute carried over from the line by mistake fails too.
  EXPECT_EQ(boxed.attributesAt(0), box);
  // The space after the box is plain text of the line and takes the line's attributes unchanged.
  EXPECT_EQ(boxed.attributesAt(1), red);
  // The second box stands at 6, after "! big\n", and follows its own line's size of 14, not the 20
  // of the line above.
  EXPECT_EQ(boxed.attributesAt(6).font, TextProcessor::boxFont(14)) << describe(boxed).toStdString();

  // Numbers over a range carry no attributes of their own.
  view.setAttributedString(AttributedString(QStringLiteral("a\nb"), body));
  view.setSelectedRange({0, 3});
  processor.toggleNumberedList();
  const AttributedString numbered = view.attributedString();
  ASSERT_EQ(numbered.string(), QStringLiteral("1 a\n2 b"));
  // Position 0 is the number and position 2 the first letter of the line, which must keep its
  // attributes.
  EXPECT_TRUE(numbered.attributesAt(0).isEmpty());
  EXPECT_EQ(numbered.attributesAt(2), body);

  // At the caret, markers are made from the typing attributes.
  view.setAttributedString(AttributedString(QStringLiteral("x"), body));
  view.setSelectedRange({1, 0});
  // The typing attributes now differ from those of the "x" on the line, so the result shows which
  // of the two the marker used.
  view.setTypingAttributes(red);
  processor.toggleNumberedList();
  EXPECT_EQ(view.attributedString().attributesAt(0), red);
}

TEST_F(ListCommands, LineWhoseFirstCharacterHasNoFontStaysAsItIs) {
  AttributedString text(QStringLiteral("bare\n"));
  text.append(AttributedString(QStringLiteral("body"), body));
  view.setAttributedString(text);
  view.setSelectedRange({0, view.length()});
  processor.toggleBulletList();
  // The first line gives no font to make a marker from and is skipped, but the rest of the range
  // is still handled.
  EXPECT_EQ(view.string(), QStringLiteral("bare\n• body"));
  view.setSelectedRange({0, view.length()});
  processor.toggleTaskList();
  // A bullet does not count as a box, so the box goes in front of it and both stay.
  EXPECT_EQ(shownText(), QStringLiteral("bare\n☐ • body"));
}

TEST_F(ListCommands, BoldAndItalicFollowTheTypingFont) {
  load(QStringLiteral("plain|"));
  processor.toggleBold();
  // tag() holds the mask of the last font command, so it tells switching on from switching off.
  EXPECT_EQ(processor.tag(), FontManager::BoldFontMask);
  EXPECT_TRUE(view.typingAttributes().font->isBold());
  EXPECT_EQ(view.string(), QStringLiteral("plain")) << "only what is typed next changes";
  QTest::keyClicks(&view, QStringLiteral("B"));
  EXPECT_TRUE(view.attributesAt(5).font->isBold());
  // The last letter of "plain" is at 4 and the typed "B" at 5, so the two checks sit on either
  // side of the change.
  EXPECT_FALSE(view.attributesAt(4).font->isBold());
  processor.toggleBold();
  EXPECT_EQ(processor.tag(), FontManager::UnboldFontMask);
  EXPECT_FALSE(view.typingAttributes().font->isBold());

  // A selection whose typing font is not bold becomes bold as a whole; then bold comes off again.
  view.setSelectedRange({0, 6});
  ChangeCounter changes(view);
  processor.toggleBold();
  EXPECT_EQ(changes.count, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(view.attributesAt(i).font->isBold()) << i;
  processor.toggleBold();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(view.attributesAt(i).font->isBold()) << i;
  // Undo takes back only the last command, the one that removed bold, so all six characters are
  // bold again.
  undo();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(view.attributesAt(i).font->isBold()) << "one undo step";

  view.setSelectedRange({0, 6});
  processor.toggleItalic();
  EXPECT_EQ(processor.tag(), FontManager::ItalicFontMask);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(view.attributesAt(i).font->isItalic());
  processor.toggleItalic();
  EXPECT_EQ(processor.tag(), FontManager::UnitalicFontMask);

  // No typing font: nothing happens.
  view.setAttributedString(AttributedString(QStringLiteral("x")));
  // Makes sure the case is really reached: text loaded without attributes leaves no typing font to
  // convert.
  ASSERT_FALSE(view.typingAttributes().font);
  processor.toggleBold();
  EXPECT_FALSE(view.attributesAt(0).font);
}

TEST_F(ListCommands, WithoutTextViewNothingHappens) {
  // No setTextView call follows, so each command has to cope with a missing view.
  TextProcessor alone;
  alone.toggleBulletList();
  alone.toggleBold();
  alone.newLineEntered();
  // True leaves the click to its normal handling, the neutral answer when there is no box to ask
  // about.
  EXPECT_TRUE(alone.shouldMoveInsertionPointForClick(0));
  alone.addBulletToLine({0, 0});
  alone.removeLineNumberFromLine({0, 0});
  EXPECT_EQ(alone.textView(), nullptr);
}

// Outside text that the commands must never corrupt.
TEST_F(ListCommands, BadInputIsNeverCorrupted) {
  // A lone surrogate survives loading, toggling and undo.
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\n") + QChar(0xDC00);
  // Five units: the high surrogate at 1 and the low one at 4 are on different lines, so they do
  // not form a pair.
  view.setAttributedString(AttributedString(lone, body));
  EXPECT_EQ(view.string(), lone);
  view.setSelectedRange({0, view.length()});
  processor.toggleBulletList();
  // left(4) is the first line with its break and mid(4) the second, so each gets its bullet at its
  // own start.
  EXPECT_EQ(view.string(), QStringLiteral("• ") + lone.left(4) + QStringLiteral("• ") + lone.mid(4));
  view.setSelectedRange({0, view.length()});
  processor.toggleBulletList();
  EXPECT_EQ(view.string(), lone);

  // Box characters in another font are text: a click on them is a normal click, the box command
  // adds a real box in front.
  view.setAttributedString(AttributedString(QStringLiteral("! \"x"), body));
  EXPECT_TRUE(processor.shouldMoveInsertionPointForClick(0));
  EXPECT_TRUE(processor.shouldMoveInsertionPointForClick(2));
  // The position holds the right character but in the body font, so the call has to leave the text
  // as it is.
  processor.checkCheckboxAt(0);
  EXPECT_EQ(view.string(), QStringLiteral("! \"x")) << "no box there to check";
  view.setSelectedRange({0, 0});
  processor.toggleTaskList();
  EXPECT_EQ(shownText(), QStringLiteral("☐ ! \"x"));

  // Removals at a place that is no line start, or without the marker, delete nothing.
  load(QStringLiteral("ab • cd\n12x"));
  // Each call fails on a different condition: {3, 4} starts on a bullet but not at a line start,
  // {8, 3} is a whole line whose digits are no number marker, and {0, 8} is a whole line without a
  // box.
  processor.removeBulletFromLine({3, 4});
  processor.removeLineNumberFromLine({8, 3});
  processor.removeCheckboxFromLine({0, 8});
  EXPECT_EQ(view.string(), QStringLiteral("ab • cd\n12x"));
}

TEST_F(ListCommands, MillionCharacterLine) {
  // Never shown: laying out a line this long on screen is the toolkit's slow part, not what is tested.
  CustomTextView hidden;
  TextProcessor engine;
  // The view is declared before the engine and so is destroyed after it, which keeps the engine's
  // pointer valid for as long as it exists.
  engine.setTextView(&hidden);
  const QString longLine = QString(1'000'000, QLatin1Char('w'));
  hidden.setAttributedString(AttributedString(longLine, body));
  hidden.setSelectedRange({500'000, 0});
  engine.toggleBulletList();
  // The bullet and its space add two characters, although the caret is in the middle of the line.
  ASSERT_EQ(hidden.length(), 1'000'002);
  EXPECT_EQ(hidden.string().left(3), QStringLiteral("• w"));
  engine.toggleNumberedList();
  EXPECT_EQ(hidden.string().left(5), QStringLiteral("1 • w"));
  // Markers come off in reverse order: with the number still in front, the bullet would be in
  // mid-line and count as text, so the bullet command would add a second one.
  engine.toggleNumberedList();
  engine.toggleBulletList();
  EXPECT_EQ(hidden.string(), longLine);
  EXPECT_FALSE(engine.hasLineNumber(hidden.attributedString()));
}

}  // namespace
}  // namespace quillet::test
