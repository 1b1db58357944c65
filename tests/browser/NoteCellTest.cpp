#include "browser/NoteCell.h"

#include "NotesFixture.h"
#include "store/CreationStamp.h"

namespace quillet {
namespace {

class NoteCellTest : public test::NotesFixture {};

TEST_F(NoteCellTest, ShowsTheNameWithoutItsStamp) {
  NoteCell cell(*manager_);
  // The spaces in front and the tab and space before the stamp go too, which leaves "Plans".
  const auto note = addNote(QStringLiteral("  Plans\t <!1700000000.25>"));
  cell.setNote(note);
  EXPECT_EQ(cell.textField()->text(), QStringLiteral("Plans"));
  cell.setNote(nullptr);
  EXPECT_EQ(cell.textField()->text(), QStringLiteral("Plans"));  // none keeps the text
}

// A refused name beeps, and the line under the list says why.
TEST_F(NoteCellTest, ADoubleClickRenamesTheNoteAndItsFileAndNameChecksRefuseWithABeepAndAReason) {
  const QString tooLong(260, QLatin1Char('x'));
  struct Case {
    const char* what;
    QString stored;     // the note renamed (in row 0, the newest)
    QString typed;
    bool renamed;
    const char* says;   // what the line under the list then holds, in part; null: it is hidden
  };
  const char* const cannot = "cannot contain “/” or be “.” or “..”";
  const Case cases[] = {
      {"a new name", QStringLiteral("Plans"), QStringLiteral("Trips"), true, nullptr},
      {"the shown name of a stamped note drops the stamp", QStringLiteral("New Note  <!1700000000.0>"), QString(), true,
       nullptr},
      {"its own unstamped name stays as it is", QStringLiteral("Plans"), QString(), false, nullptr},
      {"another note's whole name", QStringLiteral("Plans"), QStringLiteral("Other"), false,
       "Another note is already named “Other”."},
      {"another note's shown name when it has a stamp", QStringLiteral("Plans"), QStringLiteral("Stamped"), true, nullptr},
      {"a slash", QStringLiteral("Plans"), QStringLiteral("a/b"), false, cannot},
      {"a dot", QStringLiteral("Plans"), QStringLiteral("."), false, cannot},
      {"two dots", QStringLiteral("Plans"), QStringLiteral(".."), false, cannot},
      {"longer than a file name may be", QStringLiteral("Plans"), tooLong, false, "too long"},
      {"spaces only", QStringLiteral("Plans"), QStringLiteral("   "), true, nullptr},
      {"characters are kept as typed", QStringLiteral("Plans"), QStringLiteral("Été: 50% *done*?"), true, nullptr},
  };
  addNote(QStringLiteral("Other"));
  addNote(QStringLiteral("Stamped <!1600000000.0>"));
  showTab();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The newest note is the first row.
    const auto note = addNote(c.stored, QStringLiteral("the text"));
    ASSERT_EQ(list()->noteAtRow(0), note);
    // Nothing typed: the edit ends with the shown name as it is.
    const QString typed = c.typed.isNull() ? fieldOf(0)->text() : c.typed;
    const int beeps = workspace_.beeps;
    CellTextField* field = fieldOf(0);
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    ASSERT_TRUE(field->isEditing());
    if (!c.typed.isNull()) {
      field->selectAll();
      field->insert(typed);  // key clicks are ASCII only
    }
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(field->isReadOnly());
    if (c.renamed) {
      EXPECT_EQ(note->name(), typed);
      EXPECT_EQ(note->filePath(), pathOf(typed));
      EXPECT_EQ(textOfFile(typed), QStringLiteral("the text"));
      EXPECT_FALSE(QFileInfo::exists(pathOf(c.stored)));
      EXPECT_EQ(field->text(), typed);
      EXPECT_EQ(workspace_.beeps, beeps);
    } else {
      EXPECT_EQ(note->name(), c.stored);
      EXPECT_EQ(textOfFile(c.stored), QStringLiteral("the text"));
      EXPECT_EQ(field->text(), CreationStamp::visibleName(c.stored));
      EXPECT_EQ(workspace_.beeps, beeps + 1);
    }
    QLabel* line = list()->messageLabel();
    if (c.says) {
      EXPECT_FALSE(line->isHidden());
      EXPECT_TRUE(line->text().contains(QString::fromUtf8(c.says))) << line->text().toStdString();
    } else {
      EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
    }
    // The store agrees with the record, and every record has its file.
    for (const auto& n : stored()) EXPECT_TRUE(QFileInfo::exists(pathOf(n->name()))) << n->name().toStdString();
    EXPECT_EQ(stored().size(), 3u);
    manager_->deleteNote(note);
  }
}

TEST_F(NoteCellTest, AnEmptyNameCannotEndTheEditing) {
  const auto note = addNote(QStringLiteral("Plans"));
  showTab();
  CellTextField* field = fieldOf(0);
  QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Return);
  // An empty text holds the field in editing, unlike the refused names above, which end it and
  // bring the old name back.
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(workspace_.beeps, 1);
  QTest::keyClicks(field, QStringLiteral("Later"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(note->name(), QStringLiteral("Later"));
}

TEST_F(NoteCellTest, EscapeCancelsARenameAndKeepsEvenTheHiddenStamp) {
  const QString stamped = QStringLiteral("New Note  <!1700000000.0>");
  const auto note = addNote(stamped, QStringLiteral("the text"));
  showTab();
  CellTextField* field = fieldOf(0);
  QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
  ASSERT_TRUE(field->isEditing());
  QTest::keyClicks(field, QStringLiteral("Trips"));
  // Return would store the shown name and lose the stamp, as in the untouched case above; Escape
  // has to leave the stored name alone.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(field->text(), CreationStamp::visibleName(stamped));
  EXPECT_EQ(note->name(), stamped);
  EXPECT_EQ(textOfFile(stamped), QStringLiteral("the text"));
  EXPECT_EQ(workspace_.beeps, 0);
}

TEST_F(NoteCellTest, AStoreThatRefusesTheNameLeavesNameAndFileAsTheyWere) {
  const auto note = addNote(QStringLiteral("Plans"), QStringLiteral("the text"));
  showTab();
  store()->setWriteFailureForTesting(QStringLiteral("disk full"));
  renameRow(0, QStringLiteral("Trips"));
  store()->clearWriteFailureForTesting();
  EXPECT_EQ(note->name(), QStringLiteral("Plans"));
  EXPECT_EQ(storedNames(), QStringList{"Plans"});
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("the text"));
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Trips"))));
  EXPECT_EQ(fieldOf(0)->text(), QStringLiteral("Plans"));
  EXPECT_EQ(workspace_.beeps, 1);
  EXPECT_EQ(list()->messageLabel()->text(), QStringLiteral("The note could not be renamed."));
  EXPECT_FALSE(list()->messageLabel()->isHidden());
}

TEST_F(NoteCellTest, TheEditorFollowsTheRenamedFile) {
  addNote(QStringLiteral("Plans"), QStringLiteral("the text"));
  showTab();
  renameRow(0, QStringLiteral("Trips"));
  textView()->setFocus();
  // Goes to the end so that "!" follows the text. The file is read right after the key, with no
  // wait, so the typing has to be saved by then.
  textView()->moveCursor(QTextCursor::End);
  QTest::keyClicks(textView(), QStringLiteral("!"));
  EXPECT_EQ(textOfFile(QStringLiteral("Trips")), QStringLiteral("the text!"));
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Plans"))));
}

}  // namespace
}  // namespace quillet
