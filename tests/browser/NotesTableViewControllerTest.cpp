#include "browser/NotesTableViewController.h"

#include <QApplication>

#include "NotesFixture.h"
#include "store/CreationStamp.h"
#include "widgets/ConfirmDeleteViewController.h"

namespace quillet {
namespace {

class NotesTableViewControllerTest : public test::NotesFixture {
 protected:
  // The cast gives null both when no popup is open and when the active popup is of another class.
  // Ask again after a step that may close the popover instead of keeping the pointer.
  ConfirmDeleteViewController* openPopover() const {
    return qobject_cast<ConfirmDeleteViewController*>(QApplication::activePopupWidget());
  }
};

TEST_F(NotesTableViewControllerTest, ListsEveryNoteNewestFirstAndSelectsTheFirstOnAppearing) {
  addNote(QStringLiteral("Oldest"));
  // The part from " <!" on is a stamp in the stored name; the list has to show this note as plain
  // "Middle".
  addNote(QStringLiteral("Middle <!1700000000.5>"));
  addNote(QStringLiteral("Newest"), QStringLiteral("the newest text"));
  // Created after the notes and before the tab, so it records the posts of appearing and not those
  // of adding. Their order is checked too: the note is announced before the editor is asked to
  // take the keys.
  test::RecordingObserver posts(center_, {"SelectedNoteChanged", "EditNote"});
  showTab();
  EXPECT_EQ(shownNames(), (QStringList{"Newest", "Middle", "Oldest"}));
  EXPECT_EQ(table()->selectedRow(), 0);
  EXPECT_EQ(posts.names(), (QStringList{"SelectedNoteChanged", "EditNote"}));
  EXPECT_EQ(editor()->currentNote()->name(), QStringLiteral("Newest"));
  EXPECT_EQ(textView()->attributedString().string(), QStringLiteral("the newest text"));
  EXPECT_TRUE(textView()->hasFocus());
  EXPECT_TRUE(list()->deleteNoteButton()->isEnabled());
}

TEST_F(NotesTableViewControllerTest, WithNoNotesNothingIsSelectedOrPosted) {
  test::RecordingObserver posts(center_, {"SelectedNoteChanged", "EditNote"});
  showTab();
  EXPECT_EQ(table()->numberOfRows(), 0);
  EXPECT_FALSE(list()->deleteNoteButton()->isEnabled());
  EXPECT_TRUE(posts.names().isEmpty());
  // With no row selected, neither the key nor the disabled button may get as far as a question.
  QTest::keyClick(table(), Qt::Key_Backspace);
  QTest::mouseClick(list()->deleteNoteButton(), Qt::LeftButton);
  EXPECT_EQ(openPopover(), nullptr);
}

TEST_F(NotesTableViewControllerTest, CreatingNumbersTheNotesSelectsTheNewOneAndGivesTheEditorTheKeys) {
  showTab();
  createWithButton();
  // The second note is requested by notification instead of the button, and must be numbered in
  // the same sequence.
  center_.post(QStringLiteral("CreateNote"));
  // A new note is selected after a delay, so the wait outlasts it by 100 ms before the third note
  // is made.
  QTest::qWait(NotesTableViewController::kSelectNewNoteDelayMs + 100);
  createWithButton();
  EXPECT_EQ(shownNames(), (QStringList{"New Note 3", "New Note 2", "New Note"}));
  QStringList visible;
  // Cuts the stamp off at " <!". The first note keeps a trailing blank, "New Note ", because its
  // stored name has a blank of its own before the one that starts the stamp; the list shows it
  // without.
  for (const auto& note : stored()) visible << note->name().section(QStringLiteral(" <!"), 0, 0);
  EXPECT_EQ(visible, (QStringList{"New Note ", "New Note 2", "New Note 3"}));
  for (const auto& note : stored()) {
    EXPECT_TRUE(QFileInfo::exists(note->filePath())) << note->name().toStdString();
    EXPECT_TRUE(note->name().contains(QStringLiteral(" <!")));
  }
  // The newest is the first row, selected, with the editor taking the keys.
  EXPECT_EQ(table()->selectedRow(), 0);
  // The store lists notes in creation order, the reverse of the rows, so its last note belongs to
  // row 0.
  EXPECT_EQ(editor()->currentNote()->id(), stored().back()->id());
  ASSERT_TRUE(textView()->hasFocus());
  QTest::keyClicks(textView(), QStringLiteral("Buy milk"));
  // No save is requested: the typed text must be in the file once the keys are handled.
  EXPECT_EQ(textOfFile(stored().back()->name()), QStringLiteral("Buy milk"));
}

TEST_F(NotesTableViewControllerTest, DeletingAsksInAPopoverAndOnlyYesDeletes) {
  addNote(QStringLiteral("Work"));
  const auto shopping = addNote(QStringLiteral("Shopping <!1700000000.0>"), QStringLiteral("eggs"));
  showTab();
  ASSERT_EQ(table()->selectedRow(), 0);

  QTest::keyClick(table(), Qt::Key_Backspace);
  ConfirmDeleteViewController* popover = openPopover();
  ASSERT_NE(popover, nullptr);
  // The question uses the visible name, so "Shopping <!1700000000.0>" is asked about as
  // "Shopping".
  EXPECT_EQ(popover->promptLabel()->text(), QStringLiteral("Delete \"Shopping\" ?"));
  QTest::mouseClick(popover->noButton(), Qt::LeftButton);
  EXPECT_EQ(stored().size(), 2u);

  // Clicking outside closes it: nothing is deleted.
  QTest::mouseClick(list()->deleteNoteButton(), Qt::LeftButton);
  ASSERT_NE(openPopover(), nullptr);
  // Sent to the window rather than to a widget, so that Qt's own popup handling sees it as a click
  // outside the popover. The point must lie clear of the popover.
  QTest::mouseClick(tab_->windowHandle(), Qt::LeftButton, {}, QPoint(700, 380));
  EXPECT_EQ(openPopover(), nullptr);
  EXPECT_EQ(stored().size(), 2u);

  // Worked out before the deletion, so that the missing file can be checked without relying on a
  // note that is gone.
  const QString path = pathOf(shopping->name());
  QTest::keyClick(table(), Qt::Key_Delete);
  ASSERT_NE(openPopover(), nullptr);
  QTest::keyClick(openPopover(), Qt::Key_Return);
  EXPECT_EQ(storedNames(), QStringList{"Work"});
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(shownNames(), QStringList{"Work"});
  // The remaining note is not selected in place of the deleted one. The editor is emptied and
  // locked, so further typing cannot end up in either note.
  EXPECT_FALSE(table()->hasSelection());
  EXPECT_FALSE(list()->deleteNoteButton()->isEnabled());
  EXPECT_EQ(editor()->currentNote(), nullptr);
  EXPECT_TRUE(textView()->attributedString().string().isEmpty());
  EXPECT_FALSE(textView()->isEditable());
}

TEST_F(NotesTableViewControllerTest, AStoreThatRefusesADeletionKeepsNoteAndFileAndSaysSo) {
  const auto note = addNote(QStringLiteral("Keep me"), QStringLiteral("text"));
  showTab();
  // Set after the tab is up and cleared right after the answer, so that the deletion is what fails
  // and the checks read a working store.
  store()->setWriteFailureForTesting(QStringLiteral("disk full"));
  QTest::keyClick(table(), Qt::Key_Backspace);
  ASSERT_NE(openPopover(), nullptr);
  QTest::keyClick(openPopover(), Qt::Key_Return);
  store()->clearWriteFailureForTesting();
  EXPECT_EQ(openPopover(), nullptr);
  EXPECT_EQ(storedNames(), QStringList{"Keep me"});
  // Record and file stay together: had the file been removed before the store refused, the note
  // would be listed without its text.
  EXPECT_EQ(textOfFile(QStringLiteral("Keep me")), QStringLiteral("text"));
  EXPECT_TRUE(list()->messageLabel()->isVisible());
  EXPECT_EQ(list()->messageLabel()->text(), QString::fromUtf8(NotesTableViewController::Messages::NotDeleted));
}

TEST_F(NotesTableViewControllerTest, AStoreThatRefusesACreationListsNothingNewAndSaysSo) {
  showTab();
  store()->setWriteFailureForTesting(QStringLiteral("disk full"));
  createWithButton();
  store()->clearWriteFailureForTesting();
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(table()->numberOfRows(), 0);
  EXPECT_EQ(list()->messageLabel()->text(), QString::fromUtf8(NotesTableViewController::Messages::NotCreated));
  // The next creation that works also takes the old message away.
  createWithButton();
  EXPECT_FALSE(list()->messageLabel()->isVisible());
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(NotesTableViewControllerTest, ClickingBelowTheRowsClearsTheSelectionAndTheEditor) {
  addNote(QStringLiteral("Only"), QStringLiteral("words"));
  showTab();
  test::RecordingObserver posts(center_, {"SelectedNoteChanged"});
  // At a height of 300 the point is well below the single row.
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(40, 300));
  EXPECT_FALSE(table()->hasSelection());
  ASSERT_EQ(posts.names(), QStringList{"SelectedNoteChanged"});
  // A post without an object is how the list announces that no note is selected.
  EXPECT_FALSE(posts.notifications().front().object.has_value());
  EXPECT_EQ(editor()->currentNote(), nullptr);
  // Emptying the editor must not be saved as an edit of the note it just left.
  EXPECT_EQ(textOfFile(QStringLiteral("Only")), QStringLiteral("words"));
}

TEST_F(NotesTableViewControllerTest, TheArrowsStayInTheListAndUpAndDownMoveTheSelection) {
  addNote(QStringLiteral("A"));
  addNote(QStringLiteral("B"));
  showTab();
  table()->setFocus();
  // Left and Right have no pane to move to from here and must leave row 0 selected.
  QTest::keyClick(table(), Qt::Key_Left);
  QTest::keyClick(table(), Qt::Key_Right);
  EXPECT_EQ(table()->selectedRow(), 0);
  QTest::keyClick(table(), Qt::Key_Down);
  EXPECT_EQ(table()->selectedRow(), 1);
  // Newest first puts B in row 0 and A in row 1, so one step down opens A.
  EXPECT_EQ(editor()->currentNote()->name(), QStringLiteral("A"));
}

TEST_F(NotesTableViewControllerTest, TheSearchFiltersTheListAndHidesDeletedResults) {
  addNote(QStringLiteral("Groceries"), QStringLiteral("milk"));
  addNote(QStringLiteral("Ideas"), QStringLiteral("a grocery app"));
  addNote(QStringLiteral("Travel"));
  showTab();
  manager_->searchController().setSearchText(QStringLiteral("Groceries"));
  EXPECT_EQ(shownNames(), QStringList{"Groceries"});
  // "Groceries" does not contain "grocery", so this search matches Ideas by its text alone, while
  // the one before matched a name.
  manager_->searchController().setSearchText(QStringLiteral("grocery"));
  EXPECT_EQ(shownNames(), QStringList{"Ideas"});
  // A note deleted while it is a search result is gone from the list at once.
  manager_->deleteNote(stored()[1]);
  // Index 1 in creation order was Ideas, the single result, so no row is left.
  EXPECT_EQ(table()->numberOfRows(), 0);
  // An empty text ends the search and brings back the two remaining notes.
  manager_->searchController().setSearchText(QString());
  EXPECT_EQ(shownNames(), (QStringList{"Travel", "Groceries"}));
}

}  // namespace
}  // namespace quillet
