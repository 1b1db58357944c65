/*
 * Drives the badge doctor window over a real quillet manager and checks that its table and the
 * manager's list of badged URLs stay in step. Changes run both ways: the manager announces a
 * changed list and the table follows, and the Delete button removes the selected URL through the
 * manager, which stores and announces the shorter list. Two logs watch the announcements, one for
 * the program's own center and one for the distributed center. The selection belongs to a URL and
 * not to a row number, and many of the checks rest on that.
 */
#include "shell/BadgeDoctorWindowController.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/RTFFileManager.h"

namespace quillet {
namespace {

class BadgeDoctorWindowControllerTest : public ::testing::Test {
 protected:
  // Each distributed announcement adds its name to the log, so its length tells how often the list
  // was published.
  void SetUp() override {
    distributed.addObserver(QLatin1String(QuilletManager::Notifications::QuilletChangedNote),
                            [this](const QString& name) { published << name; });
  }
  static QUrl file(const char* path) { return QUrl::fromLocalFile(QLatin1String(path)); }
  // The list as another part of the program would change it: written and announced.
  void setBadges(const QList<QUrl>& urls) {
    // Changes the list in memory through the returned reference; the table hears of it only with
    // the write that follows.
    quillets.finderNoteURLs() = urls;
    quillets.writeURLs();
  }
  BadgeDoctorWindowController& open() {
    // Shows the window and then empties both logs, so a test sees only what follows.
    doctor.showWindow();
    EXPECT_TRUE(doctor.window()->isVisible());
    published.clear();
    changes.clear();
    return doctor;
  }
  // Reads the displayed text from the table's model, top to bottom.
  QStringList rows() const {
    QStringList out;
    const QAbstractItemModel* model = doctor.tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, 0).data().toString();
    return out;
  }
  // The first selected row, or -1 when nothing is selected.
  int selectedRow() const {
    const QModelIndexList selected = doctor.tableView()->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
  }
  // A disabled button is pressed through its action all the same, to try the guard behind it.
  void clickDelete() {
    if (canDelete()) {
      QTest::mouseClick(doctor.deleteButton(), Qt::LeftButton);
    } else {
      doctor.deleteButtonClicked();
    }
  }
  bool canDelete() const { return doctor.deleteButton()->isEnabled(); }

  test::ContextHarness h;
  UserDefaults groupDefaults{QLatin1String(QuilletManager::suiteName), h.dir.filePath("group")};
  FakeDistributedCenter distributed;
  QuilletManager quillets{{&groupDefaults, &distributed, &h.center, &h.registry, {}, nullptr, nullptr}};
  // Stands below the manager and the harness it points to, so it is destroyed before them.
  BadgeDoctorWindowController doctor{{&quillets, &h.center}};
  test::RecordingObserver changes{h.center, {QLatin1String(QuilletManager::Notifications::BadgesChanged)}};
  QStringList published;  // what the file-manager extension was told
};

// A folder loses its trailing slash, so "/home/ann/project/" shows as "/home/ann/project", but the
// root keeps its only one. The "#" in a file name stays part of the path and does not start a
// fragment.
TEST_F(BadgeDoctorWindowControllerTest, EachBadgedURLIsOneRowShowingItsPath) {
  setBadges({file("/home/ann/My list.txt"), file("/home/ann/project/"), QUrl(QStringLiteral("file:///")),
             file("/home/ann/C#.txt")});
  open();
  EXPECT_EQ(rows(), QStringList({"/home/ann/My list.txt", "/home/ann/project", "/", "/home/ann/C#.txt"}));
  EXPECT_EQ(doctor.tableView()->model()->columnCount(), 1);
  EXPECT_TRUE(published.isEmpty()) << "opening the window writes nothing";
}

TEST_F(BadgeDoctorWindowControllerTest, AnEmptyListShowsNoRowAndDeleteDoesNothing) {
  open();
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_FALSE(canDelete());
  clickDelete();
  EXPECT_TRUE(published.isEmpty());
  EXPECT_TRUE(changes.names().isEmpty());
}

TEST_F(BadgeDoctorWindowControllerTest, DeletingRemovesTheFirstEqualEntryPublishesTheShorterListAndOnlyOnce) {
  const QUrl a = file("/home/ann/a.txt"), b = file("/home/ann/b.txt"), c = file("/home/ann/c.txt");
  setBadges({a, b, a, c});
  open();
  EXPECT_FALSE(canDelete()) << "nothing chosen yet";
  doctor.tableView()->setFocus();  // the table's focus frame on the first row chooses nothing
  EXPECT_FALSE(canDelete());
  // Row 2 of {a, b, a, c}. Deletion goes by equal value, so the a at index 0 goes and {b, a, c}
  // remains. Removing by row would leave {a, b, c} instead.
  doctor.tableView()->selectRow(2);  // the second a
  ASSERT_EQ(doctor.selectedURL(), a);
  EXPECT_TRUE(canDelete());
  clickDelete();
  const QList<QUrl> shorter{b, a, c};
  EXPECT_EQ(quillets.finderNoteURLs(), shorter);
  EXPECT_EQ(quillets.storedFinderNoteURLs(), shorter) << "stored where the extension reads it";
  // One deletion, one announcement on each center.
  EXPECT_EQ(published, QStringList{"QuilletChangedNote"});
  EXPECT_EQ(changes.names(), QStringList{"BadgesChanged"});
  EXPECT_EQ(rows(), QStringList({"/home/ann/b.txt", "/home/ann/a.txt", "/home/ann/c.txt"}));
  EXPECT_FALSE(doctor.selectedURL()) << "the deleted URL is forgotten with its selection";
  EXPECT_EQ(selectedRow(), -1);
  EXPECT_FALSE(canDelete());

  // Without a new selection the button has nothing to delete, although an equal entry is left.
  clickDelete();
  // An a is still in the list at row 1, but the deletion cleared the selection, so a second press
  // must not take it too.
  EXPECT_EQ(quillets.finderNoteURLs(), shorter);
  EXPECT_EQ(published, QStringList{"QuilletChangedNote"});

  // Selected and then cleared: nothing either.
  doctor.tableView()->selectRow(0);
  ASSERT_EQ(doctor.selectedURL(), b);
  doctor.tableView()->clearSelection();
  EXPECT_FALSE(doctor.selectedURL());
  EXPECT_FALSE(canDelete());
  clickDelete();
  EXPECT_EQ(quillets.finderNoteURLs(), shorter);
}

// The selection has to be found again by URL after each change, because the rows may have moved
// under it.
TEST_F(BadgeDoctorWindowControllerTest, AChangeFromElsewhereShowsAtOnceAndTheSelectionStaysOnItsURL) {
  const QUrl a = file("/home/ann/a.txt"), b = file("/home/ann/b.txt"), c = file("/home/ann/c.txt");
  setBadges({a, b});
  open();
  doctor.tableView()->selectRow(1);
  ASSERT_EQ(doctor.selectedURL(), b);

  setBadges({c, a, b});
  EXPECT_EQ(rows(), QStringList({"/home/ann/c.txt", "/home/ann/a.txt", "/home/ann/b.txt"}));
  // b moved from row 1 to row 2. A selection kept by number would now be on a, and Delete would
  // remove the wrong badge.
  EXPECT_EQ(selectedRow(), 2) << "the highlighted row is still b's";
  clickDelete();
  EXPECT_EQ(quillets.finderNoteURLs(), (QList<QUrl>{c, a}));

  // A selected URL that leaves the list takes its selection along: Delete then has nothing to do.
  doctor.tableView()->selectRow(0);
  // c was selected at row 0 and is gone, and row 0 now holds a. The selection must not pass to a,
  // or Delete would remove a URL nobody chose.
  setBadges({a});
  EXPECT_FALSE(doctor.selectedURL());
  EXPECT_EQ(selectedRow(), -1);
  EXPECT_FALSE(canDelete());
  // Earlier changes were announced too, so the log is emptied to isolate this press.
  published.clear();
  clickDelete();
  EXPECT_EQ(quillets.finderNoteURLs(), QList<QUrl>{a});
  EXPECT_TRUE(published.isEmpty());
}

TEST_F(BadgeDoctorWindowControllerTest, AQuilletCreatedWhileOpenAddsARowAndDeletingItsBadgeKeepsTheNote) {
  const QString editor = QStringLiteral("org.example.Editor");
  h.installApp(editor);
  const QString document = h.dir.filePath("letter.txt");
  test::writeFile(document, "Dear Ann");
  open();
  ASSERT_TRUE(rows().isEmpty());

  // Creating the note also puts its document on the badge list, and the open window shows it
  // without being reopened.
  const auto note = quillets.createNote(editor, document, AttributedString(QStringLiteral("reply by Friday")));
  ASSERT_TRUE(note);
  EXPECT_EQ(rows(), QStringList{document});

  doctor.tableView()->selectRow(0);
  clickDelete();
  EXPECT_TRUE(rows().isEmpty());
  // Only the badge is gone: the note is still found by its editor and document, and its file is
  // still on disk.
  EXPECT_TRUE(quillets.storedFinderNoteURLs().isEmpty());
  ASSERT_TRUE(quillets.noteFor(editor, document)) << "the quillet stays";
  const auto noteFile = RTFFileManager::shared().fileURLFor(editor, document);
  ASSERT_TRUE(noteFile);
  EXPECT_TRUE(QFileInfo::exists(noteFile->toLocalFile())) << "and so does its note file";
}

// Closing does not end the controller, so the same one takes in a change made while its window is
// closed and shows it on reopening.
TEST_F(BadgeDoctorWindowControllerTest, ClosingKeepsFollowingTheList) {
  open();
  doctor.window()->close();
  setBadges({file("/home/ann/a.txt")});
  doctor.showWindow();
  EXPECT_EQ(rows(), QStringList{"/home/ann/a.txt"});
}

}  // namespace
}  // namespace quillet
