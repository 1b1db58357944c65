/*
 * Checks how a table cell's text field tells a click that selects from one that edits, and how
 * editing ends. Most cases build a table through the fixture, fetch one row's field, send it mouse
 * or key events and then compare the field's state with the table's selection and focus. Where
 * timing matters, `pressesAt` sends hand-made events with fixed times instead of QTest's clicks.
 * The last cases use fields without a table, for size, font and behaviour outside one.
 */
#include "widgets/CellTextField.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "TableFixture.h"

namespace quillet {
namespace {

using DoubleClick = CellTextField::DoubleClick;

class CellTextFieldTest : public test::TableFixture {};

// Rows count from 0, so row 2 is the third of four. The field must stay read-only and leave the
// focus with the table, or later keys would go to the text.
TEST_F(CellTextFieldTest, ASingleClickOnTheTextSelectsTheRowAndDoesNotEdit) {
  makeTable(4);
  CellTextField* field = fieldOf(2);
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(field, Qt::LeftButton, {}, textPoint(field));
  EXPECT_EQ(table->selectedRow(), 2);
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_TRUE(table->hasFocus());
}

TEST_F(CellTextFieldTest, ADoubleClickDoesWhatTheCellSays) {
  struct Case {
    DoubleClick action;
    bool edits;
    int doubleActions;
  };
  // Each round makes its table anew and counts from zero, so a double action from one round can't
  // pass for one in the next.
  for (const Case c : {Case{DoubleClick::EnterEditing, true, 0}, Case{DoubleClick::DoubleAction, false, 1},
                       Case{DoubleClick::Nothing, false, 0}}) {
    SCOPED_TRACE(int(c.action));
    makeTable(3, c.action);
    int doubleActions = 0;
    table->setDoubleAction([&](DeletableTableView*) { ++doubleActions; });
    CellTextField* field = fieldOf(1);
    QTest::mouseDClick(field, Qt::LeftButton, {}, textPoint(field));
    // Editing, being writable and having the focus must go together: all three hold for
    // EnterEditing and none for the other two actions.
    EXPECT_EQ(field->isEditing(), c.edits);
    EXPECT_EQ(!field->isReadOnly(), c.edits);
    EXPECT_EQ(field->hasFocus(), c.edits);
    EXPECT_EQ(doubleActions, c.doubleActions);
  }
}

// The presses as the window system sends them, with their times.
void pressesAt(QWidget* field, const std::vector<std::pair<QEvent::Type, ulong>>& events) {
  const QPointF at(6, field->height() / 2);
  for (const auto& [type, time] : events) {
    // `buttons` is the state after the event, so a release reports none held while a press still
    // reports the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, field->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // The times come from the list and not from the clock, so presses at 1000 and 1100 are 100 ms
    // apart however slowly the test runs.
    event.setTimestamp(time);
    // Delivered straight to the widget before the call returns. Qt's window-system layer, which
    // would add a double-click event of its own, is bypassed, so the caller decides whether one is
    // sent.
    QApplication::sendEvent(field, &event);
  }
}

TEST_F(CellTextFieldTest, TwoPressesMakeADoubleClickWithOrWithoutTheDoubleClickEvent) {
  for (const bool withEvent : {true, false}) {
    SCOPED_TRACE(withEvent ? "with the double-click event" : "presses only");
    makeTable(3);
    CellTextField* field = fieldOf(1);
    std::vector<std::pair<QEvent::Type, ulong>> events = {
        {QEvent::MouseButtonPress, 1000}, {QEvent::MouseButtonRelease, 1010}, {QEvent::MouseButtonPress, 1100}};
    // Bears the same time as the second press, 1100, since both stem from one physical press.
    if (withEvent) events.push_back({QEvent::MouseButtonDblClick, 1100});
    pressesAt(field, events);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(table->selectedRow(), 1);
  }
}

// The first five events are a full double click and run the action once. The third press, at 1200,
// comes 100 ms after the second and must neither run it again nor count as a new single click.
TEST_F(CellTextFieldTest, ATripleClickDoesNothing) {
  makeTable(3, DoubleClick::DoubleAction);
  int doubleActions = 0;
  table->setDoubleAction([&](DeletableTableView*) { ++doubleActions; });
  CellTextField* field = fieldOf(0);
  pressesAt(field, {{QEvent::MouseButtonPress, 1000},
                    {QEvent::MouseButtonRelease, 1010},
                    {QEvent::MouseButtonPress, 1100},
                    {QEvent::MouseButtonDblClick, 1100},
                    {QEvent::MouseButtonRelease, 1110}});
  EXPECT_EQ(doubleActions, 1);
  // Moves the selection off row 0, as otherwise a third click that selected row 0 would go
  // unnoticed.
  table->selectRowAlone(2);
  pressesAt(field, {{QEvent::MouseButtonPress, 1200}, {QEvent::MouseButtonRelease, 1210}});
  EXPECT_EQ(doubleActions, 1);
  EXPECT_EQ(table->selectedRow(), 2);  // the third click did not select row 0
}

TEST_F(CellTextFieldTest, ReturnEndsEditingUnlessTheCellRefusesTheText) {
  makeTable(2);
  CellTextField* field = fieldOf(0);
  std::vector<QString> ended;
  field->setShouldEndEditing([](const QString& text) { return !text.isEmpty(); });
  field->setDidEndEditing([&](CellTextField* f) { ended.push_back(f->text()); });
  field->enterEditing();
  // Select all and delete leaves an empty text, the one value the check above refuses.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(field->isEditing());  // refused: editing goes on
  EXPECT_TRUE(ended.empty());
  QTest::keyClicks(field, QStringLiteral("Plans"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(field->isReadOnly());
  // Comparing the whole list also shows that the callback ran once, with the new text, and that
  // the refused Return added no entry.
  EXPECT_EQ(ended, std::vector<QString>{QStringLiteral("Plans")});
  EXPECT_TRUE(table->hasFocus());  // the keys are the table's again
}

TEST_F(CellTextFieldTest, EscapePutsBackTheTextAndEndsEditingWithoutTellingTheCell) {
  makeTable(2);
  CellTextField* field = fieldOf(0);
  const QString before = field->text();
  int asked = 0, ended = 0;
  // Counts the call and then accepts through the comma operator, so a count of 0 means the check
  // was not consulted at all.
  field->setShouldEndEditing([&](const QString&) { return ++asked, true; });
  field->setDidEndEditing([&](CellTextField*) { ++ended; });
  field->enterEditing();
  // The text has to differ from `before` first, or the comparison below would pass without
  // anything being put back.
  QTest::keyClicks(field, QStringLiteral("Typed over"));
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->text(), before);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ended, 0) << "nothing is renamed";
  EXPECT_TRUE(table->hasFocus());
}

TEST_F(CellTextFieldTest, LeavingTheFieldEndsEditing) {
  makeTable(2);
  CellTextField* field = fieldOf(1);
  int ended = 0;
  field->setDidEndEditing([&](CellTextField*) { ++ended; });
  field->enterEditing();
  QTest::keyClicks(field, QStringLiteral("x"));
  // Focus moves within this call, so the end of editing is checked at once, without running the
  // event loop. A count of exactly 1 rules out a second report for the same loss of focus.
  table->setFocus();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(field->isEditing());
}

TEST_F(CellTextFieldTest, PreferredWidthIsTheTextPlusTen) {
  CellTextField field;
  field.setText(QStringLiteral("Groceries for the week"));
  const QFontMetrics metrics(field.font());
  EXPECT_EQ(field.sizeHint(), QSize(metrics.horizontalAdvance(field.text()) + 10, metrics.height()));
  field.applyBold();
  // QFontMetrics describes the font it was built from, so the bold width needs a new one. If the
  // bold text measures 130, the hint must be 140.
  const QFontMetrics bold(field.font());
  EXPECT_EQ(field.sizeHint().width(), bold.horizontalAdvance(field.text()) + 10);
}

TEST_F(CellTextFieldTest, StrikethroughAndBoldGoOnAndOff) {
  CellTextField field;
  // Each style is seen on before it is removed, since a check for off alone would also pass on a
  // field that ignored both calls.
  field.applyStrikethrough();
  EXPECT_TRUE(field.font().strikeOut());
  field.removeStrikethrough();
  EXPECT_FALSE(field.font().strikeOut());
  field.applyBold();
  EXPECT_TRUE(field.font().bold());
  field.removeBold();
  EXPECT_FALSE(field.font().bold());
}

TEST_F(CellTextFieldTest, OtherLineEditsKeepQtBehaviour) {
  // Outside a browser table a plain click edits as usual.
  QLineEdit edit;
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QTest::mouseDClick(&edit, Qt::LeftButton);
  EXPECT_FALSE(edit.isReadOnly());
  CellTextField alone;
  alone.setDoubleClickAction(DoubleClick::EnterEditing);
  alone.setText(QStringLiteral("word"));
  alone.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
  // With no table around it, the field still ignores a single click and edits on a double one, as
  // its action says.
  QTest::mouseClick(&alone, Qt::LeftButton);
  EXPECT_FALSE(alone.isEditing());
  QTest::mouseDClick(&alone, Qt::LeftButton);
  EXPECT_TRUE(alone.isEditing());
}

}  // namespace
}  // namespace quillet
