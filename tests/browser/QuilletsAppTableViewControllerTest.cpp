/*
 * Checks how application notes are deleted from the application list. An application note is one
 * whose document id equals its application id, and a row without such a note leads to no question.
 * Otherwise a popover asks, and the answer acts on the note identified by that pair of ids, not on
 * a row number or an object held since the question. The last two tests change the store while the
 * popover is open to prove this.
 */
#include "browser/QuilletsAppTableViewController.h"

#include "QuilletsFixture.h"

namespace quillet {
namespace {

using test::QuilletsFixture;

class QuilletsAppTableTest : public QuilletsFixture {};

TEST_F(QuilletsAppTableTest, DeletingAnApplicationNoteAsksFirst) {
  struct Case {
    const char* what;
    bool withDocNote;
    Qt::Key key;  // in the popover: Return confirms, Escape closes it
    int notesLeft;
    QStringList rowsLeft;
  };
  // In the first case one of two notes goes and the row stays for the document note. In the second
  // the only note goes and takes the row with it. In the third both stay.
  const Case cases[] = {
      {"confirmed, documents left", true, Qt::Key_Return, 1, {"org.example.A"}},
      {"confirmed, nothing left", false, Qt::Key_Return, 0, {}},
      {"declined", true, Qt::Key_Escape, 2, {"org.example.A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty store, so the counts below do not include notes of the case
    // before.
    for (const auto& note : manager->quillets(QuilletManager::Scope::WholeStore)) manager->deleteNote(note);
    makeNote("org.example.A", "org.example.A", "app");
    if (c.withDocNote) makeNote("org.example.A", "/docs/a.txt", "doc");
    showTab();
    ASSERT_EQ(appsTable().selectedRow(), 0);
    QTest::keyClick(&appsTable(), Qt::Key_Backspace);
    ConfirmDeleteViewController* asked = popover();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->promptText(), QStringLiteral("Delete App Note for \"org.example.A\" ?"));
    QTest::keyClick(asked, c.key);
    settle();
    EXPECT_FALSE(popover());
    EXPECT_EQ(noteCount(), c.notesLeft);
    EXPECT_EQ(appRows(), c.rowsLeft);
    if (c.key == Qt::Key_Return) {
      // A confirmed deletion rebuilds the list and selects nothing, even when the same application
      // is still listed.
      EXPECT_EQ(appsTable().selectedRow(), -1);
      EXPECT_EQ(shownText(), QStringLiteral("(none)"));
      if (!c.rowsLeft.isEmpty()) {
        // The row that is left stands for the document note and no longer carries an application
        // note.
        EXPECT_FALSE(apps().apps()[0].note);
      }
    }
  }
}

TEST_F(QuilletsAppTableTest, NoQuestionWithoutAnApplicationNote) {
  makeNote("org.example.A", "/docs/a.txt", "doc");
  showTab();
  for (const char* how : {"key", "button"}) {
    SCOPED_TRACE(how);
    // Selects the row anew for each way of asking, so that the missing note is the reason for the
    // silence and not a missing selection.
    appsTable().selectRowAlone(0);
    if (QByteArray(how) == "key") QTest::keyClick(&appsTable(), Qt::Key_Delete);
    else QTest::mouseClick(apps().deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(popover());
    EXPECT_EQ(noteCount(), 1);
  }
  // Rows without a cell cannot be deleted either.
  apps().deleteRow(7);
  // One index lies past the single row, the other is the value for no selection; both must end
  // before a question is asked.
  apps().deleteRow(-1);
  EXPECT_FALSE(popover());
}

TEST_F(QuilletsAppTableTest, AConfirmationOutlivedByItsNoteDeletesNothing) {
  makeNote("org.example.A", "org.example.A", "app");
  // The second application is the trap: once A is gone, B moves up to row 0, where a deletion by
  // row number would hit it.
  makeNote("org.example.B", "org.example.B", "other");
  showTab();
  QTest::keyClick(&appsTable(), Qt::Key_Backspace);
  ConfirmDeleteViewController* asked = popover();
  ASSERT_TRUE(asked);
  // While the question is open, the note goes elsewhere; the rows shift under the popover.
  ASSERT_TRUE(manager->deleteNote(manager->appNoteForApp(QStringLiteral("org.example.A"))));
  ASSERT_EQ(appRows(), QStringList{"org.example.B"});
  asked->yesClicked();
  settle();
  EXPECT_EQ(noteCount(), 1);
  EXPECT_TRUE(manager->appNoteForApp(QStringLiteral("org.example.B")));
  // A note that is already gone is no failure, so no message appears.
  EXPECT_FALSE(apps().messageLabel()->isVisibleTo(tab.get()));
}

TEST_F(QuilletsAppTableTest, ANoteRecreatedUnderTheQuestionIsTheOneDeleted) {
  makeNote("org.example.A", "org.example.A", "app");
  showTab();
  QTest::keyClick(&appsTable(), Qt::Key_Backspace);
  ConfirmDeleteViewController* asked = popover();
  ASSERT_TRUE(asked);
  // The pair is the note's identity: deleted and made again, it is still the note asked about.
  manager->deleteNote(manager->appNoteForApp(QStringLiteral("org.example.A")));
  makeNote("org.example.A", "org.example.A", "again");
  asked->yesClicked();
  settle();
  // One note was stored under the pair when Yes came, and it is deleted although it is not the
  // object first asked about.
  EXPECT_EQ(noteCount(), 0);
}

}  // namespace
}  // namespace quillet
