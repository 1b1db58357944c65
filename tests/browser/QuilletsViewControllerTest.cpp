#include "browser/QuilletsViewController.h"

#include <QFile>

#include "QuilletsFixture.h"
#include "platform/desktop/WorkspaceIcons.h"

namespace quillet {
namespace {

using test::QuilletsFixture;

class QuilletsTabTest : public QuilletsFixture {};

TEST_F(QuilletsTabTest, RowsAreTheApplicationsInTheOrderOfTheirFirstNote) {
  makeNote("org.example.B", "/docs/b1.txt", "b one");
  makeNote("org.example.A", "org.example.A", "a app");
  makeNote("org.example.C", "org.example.C", "c app");
  // A already has its place from the note before, so this one adds no row and moves none: the
  // order stays B, A, C, Gone.
  makeNote("org.example.A", "/docs/a1.txt", "a one");
  // Its desktop file is gone: the notes stay listed, under the fallback name and the generic icon.
  makeNote("org.example.Gone", "/docs/g.txt", "gone");
  showTab();
  EXPECT_EQ(appRows(), (QStringList{"org.example.B", "org.example.A", "org.example.C", "org.example.Gone"}));
  // B is listed because of a document note, so its row carries no application note.
  EXPECT_FALSE(apps().apps()[0].note);
  ASSERT_TRUE(apps().apps()[1].note);
  EXPECT_EQ(apps().apps()[1].note->docID(), QStringLiteral("org.example.A"));
  ASSERT_TRUE(apps().apps()[2].note);

  struct Case {
    int row;
    const char* name;
    const char* tip;
  };
  // Without a desktop file the name falls back to the last part of the id, "Gone", while the
  // tooltip keeps the whole id.
  const Case cases[] = {{1, "org.example.A", "org.example.A"}, {3, "Gone", "org.example.Gone"}};
  for (const Case& c : cases) {
    AppCell* cell = apps().cellAtRow(c.row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->fullText(), QString::fromUtf8(c.name));
    EXPECT_EQ(cell->toolTip(), QString::fromUtf8(c.tip));
  }
  // Pixmaps have no comparison of their own, so both are turned into images and compared pixel by
  // pixel.
  EXPECT_EQ(apps().cellAtRow(3)->imageView()->pixmap().toImage(),
            WorkspaceIcons::genericApplicationIcon().pixmap(16, 16).toImage());

  // The first application is selected and announced: its document notes are listed (none
  // selected) and the editor shows nothing, as B has no application note.
  EXPECT_EQ(appsTable().selectedRow(), 0);
  EXPECT_EQ(docRows(), QStringList{"/docs/b1.txt"});
  EXPECT_EQ(docsTable().selectedRow(), -1);
  EXPECT_EQ(shownText(), QStringLiteral("(none)"));
  // The button follows the selection and not the presence of a note: it is enabled although B has
  // no application note to delete.
  EXPECT_TRUE(apps().deleteButton()->isEnabled());
  EXPECT_FALSE(docs().deleteButton()->isEnabled());
}

TEST_F(QuilletsTabTest, TheThreePanesFollowTheSelection) {
  makeNote("org.example.A", "org.example.A", "a app");
  makeNote("org.example.A", "/docs/a1.txt", "a one");
  makeNote("org.example.A", "/docs/a2.txt", "a two");
  makeNote("org.example.B", "/docs/b1.txt", "b one");
  showTab();
  EXPECT_EQ(docRows(), (QStringList{"/docs/a1.txt", "/docs/a2.txt"}));
  // A is selected on appearing and has an application note, so the editor opens that one, not a
  // document.
  EXPECT_EQ(shownText(), QStringLiteral("a app"));

  clickRow(docsTable(), 1);
  EXPECT_EQ(shownText(), QStringLiteral("a two"));
  EXPECT_TRUE(docs().deleteButton()->isEnabled());

  clickRow(appsTable(), 1);
  EXPECT_EQ(docRows(), QStringList{"/docs/b1.txt"});
  // The document selected under A must not carry over to B's list as a row number.
  EXPECT_EQ(docsTable().selectedRow(), -1);
  EXPECT_EQ(shownText(), QStringLiteral("(none)"));

  // A click on the selected row announces it again; a click beside the rows clears the selection
  // and announces nothing, once for the change and once for the click.
  test::RecordingObserver log(h.center, {"SelectedAppChanged"});
  clickRow(appsTable(), 1);
  // Three pixels above the lower edge is below both rows.
  QTest::mouseClick(appsTable().viewport(), Qt::LeftButton, {}, QPoint(20, appsTable().viewport()->height() - 3));
  settle();
  const auto& posts = log.notifications();
  // The number of posts without an application is left open; the first post must name B and the
  // last must carry nothing.
  ASSERT_GE(posts.size(), 2u);
  ASSERT_TRUE(posts.front().objectAs<App>());
  EXPECT_EQ(posts.front().objectAs<App>()->bundleID, QStringLiteral("org.example.B"));
  EXPECT_FALSE(posts.back().object.has_value());
  EXPECT_EQ(docRows(), QStringList{});
  EXPECT_FALSE(apps().deleteButton()->isEnabled());
}

TEST_F(QuilletsTabTest, AnEditInTheBrowserIsSavedAndShownByTheNoteWindow) {
  front("org.example.A", "/docs/a1.txt");
  type("from the window");
  // The note is made by typing in the note window, so window and browser now work on the same
  // file.
  ASSERT_EQ(noteCount(), 1);
  showTab();
  clickRow(docsTable(), 0);
  ASSERT_EQ(shownText(), QStringLiteral("from the window"));
  // Moves to the end of the text first, as the keys would otherwise go in wherever the cursor
  // stands.
  QTest::keyClick(tab->noteTextView(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(tab->noteTextView(), " and the browser");
  EXPECT_EQ(fileText(noteFile("org.example.A", "/docs/a1.txt")), QStringLiteral("from the window and the browser"));
  // The note window still has the note open and must take over the new text; keeping its old one
  // could undo the edit at its next save.
  EXPECT_EQ(text().string(), QStringLiteral("from the window and the browser"));
}

TEST_F(QuilletsTabTest, ANoteDeletedByTheNoteWindowLeavesNoStaleRow) {
  front("org.example.A", "/docs/a1.txt");
  type("x");
  makeNote("org.example.A", "/docs/a2.txt", "second");
  showTab();
  clickRow(docsTable(), 0);
  ASSERT_EQ(shownText(), QStringLiteral("x"));
  // Emptied in the note window, the note is deleted there.
  eraseAll();
  // Two notes were stored; the emptied one is gone and a2 remains.
  ASSERT_EQ(noteCount(), 1);
  // The application stays listed for the sake of a2.
  EXPECT_EQ(appRows(), QStringList{"org.example.A"});
  // The rebuild cleared every selection: nothing left to act on the note that is gone.
  EXPECT_EQ(appsTable().selectedRow(), -1);
  EXPECT_EQ(docRows(), QStringList{});
  EXPECT_EQ(shownText(), QStringLiteral("(none)"));
  clickRow(appsTable(), 0);
  EXPECT_EQ(docRows(), QStringList{"/docs/a2.txt"});
}

TEST_F(QuilletsTabTest, SearchesRebuildTheRowsAndClearTheSelection) {
  makeNote("org.example.A", "org.example.A", "apple pie");
  makeNote("org.example.A", "/docs/a1.txt", "zebra");
  makeNote("org.example.A", "/docs/a2.txt", "horse");
  makeNote("org.example.B", "/docs/b1.txt", "horse");
  showTab();
  struct Case {
    const char* search;
    QStringList apps;
    bool aHasAppNote;
    QStringList docsOfFirst;
  };
  // The rows show applications with at least one match, and their document lists are filtered as
  // well: "horse" gives A and B, and A then lists a2 but not a1. The empty search at the end
  // brings everything back.
  const Case cases[] = {
      // Only a document note of A matches; A still carries its application note.
      {"zebra", {"org.example.A"}, true, {"/docs/a1.txt"}},
      {"horse", {"org.example.A", "org.example.B"}, true, {"/docs/a2.txt"}},
      {"nothing like it", {}, false, {}},
      {"", {"org.example.A", "org.example.B"}, true, {"/docs/a1.txt", "/docs/a2.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // Selects a row before the search wherever there is one, so that the cleared selection below
    // is the work of the search.
    clickRow(appsTable(), 0);
    manager->searchController().setSearchText(QString::fromUtf8(c.search));
    settle();
    EXPECT_EQ(appRows(), c.apps);
    EXPECT_EQ(appsTable().selectedRow(), -1);
    EXPECT_EQ(docRows(), QStringList{});
    EXPECT_EQ(shownText(), QStringLiteral("(none)"));
    // Without rows there is no application to inspect or select.
    if (c.apps.isEmpty()) continue;
    EXPECT_EQ(bool(apps().apps()[0].note), c.aHasAppNote);
    clickRow(appsTable(), 0);
    EXPECT_EQ(docRows(), c.docsOfFirst);
  }
}

TEST_F(QuilletsTabTest, TheArrowsMoveTheKeyboardBetweenThePanes) {
  makeNote("org.example.A", "/docs/a1.txt", "a one");
  makeNote("org.example.B", "/docs/b1.txt", "b one");
  makeNote("org.example.B", "/docs/b2.txt", "b two");
  showTab();
  // A widget has the focus only while its window is active, so the focus checks depend on this.
  tab->activateWindow();
  clickRow(appsTable(), 1);
  QTest::keyClick(&appsTable(), Qt::Key_Left);
  EXPECT_EQ(appsTable().selectedRow(), 1);  // the leftmost pane

  // Moving right also selects the first document if none is selected, and that opens it in the
  // editor.
  QTest::keyClick(&appsTable(), Qt::Key_Right);
  EXPECT_TRUE(docsTable().hasFocus());
  EXPECT_EQ(docsTable().selectedRow(), 0);
  EXPECT_EQ(shownText(), QStringLiteral("b one"));

  QTest::keyClick(&docsTable(), Qt::Key_Right);
  EXPECT_TRUE(tab->noteTextView()->hasFocus());

  // B's second document is selected before going back, so the way left starts from a state other
  // than the first row of everything.
  clickRow(docsTable(), 1);
  QTest::keyClick(&docsTable(), Qt::Key_Left);
  // Back to the first application, not the one selected before.
  EXPECT_TRUE(appsTable().hasFocus());
  EXPECT_EQ(appsTable().selectedRow(), 0);
  EXPECT_EQ(docRows(), QStringList{"/docs/a1.txt"});
}

TEST_F(QuilletsTabTest, ADoubleClickLaunchesTheApplicationOrSaysWhyNot) {
  makeNote("org.example.A", "org.example.A", "a app");
  makeNote("org.example.B", "org.example.B", "b app");
  showTab();
  doubleClickRow(appsTable(), 1);
  EXPECT_EQ(desktop.launched, QStringList{"org.example.B"});
  EXPECT_FALSE(apps().messageLabel()->isVisibleTo(tab.get()));
  // A double click on the name of the selected row does the same.
  clickRow(appsTable(), 0);
  // The name is a widget of its own inside the cell and gets the mouse before the table does, so
  // the double click has to be passed on from there.
  QTest::mouseDClick(apps().cellAtRow(0)->textField(), Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  EXPECT_EQ(desktop.launched, (QStringList{"org.example.B", "org.example.A"}));
  EXPECT_EQ(appsTable().selectedRow(), 0);
  // Resets the record, so that the later checks would show any further launch as an extra entry.
  desktop.launched = QStringList{"org.example.B"};

  desktop.launchError = QStringLiteral("the program org.example.A is not installed");
  doubleClickRow(appsTable(), 0);
  EXPECT_TRUE(apps().messageLabel()->isVisibleTo(tab.get()));
  EXPECT_EQ(apps().messageLabel()->text(),
            QStringLiteral("org.example.A could not be started: the program org.example.A is not installed."));

  // With no row selected nothing is launched.
  desktop.launchError.clear();
  // A real double click on a row would select it, so the action is called directly to reach the
  // case without a selection.
  appsTable().selectRowAlone(-1);
  apps().doubleClickedAction();
  EXPECT_EQ(desktop.launched, QStringList{"org.example.B"});
}

TEST_F(QuilletsTabTest, ADoubleClickOpensTheDocumentOrSaysWhyNot) {
  // Of the two paths, this one gets a file and the other does not; the notes then take rows 0 to 3
  // in the order they are made.
  const QString present = test::dataDir() + QStringLiteral("/present.txt");
  test::writeFile(present, "here");
  const QString gone = test::dataDir() + QStringLiteral("/gone.txt");
  makeNote("org.example.A", present, "1");
  makeNote("org.example.A", gone, "2");
  makeNote("org.example.A", "https://example.com/page", "3");
  makeNote("org.example.A", "untitled 4", "4");
  showTab();
  struct Case {
    int row;
    const char* opened;   // what the desktop was asked to open, or empty
    const char* message;  // what the line under the list says
  };
  // Both texts are kept in named variables because the table stores bare pointers into them; a
  // temporary would be gone before the loop runs.
  const QByteArray presentURL = QUrl::fromLocalFile(present).toString().toUtf8();
  const QByteArray goneMessage = (gone + " could not be opened: no file at " + gone + ".").toUtf8();
  const Case cases[] = {
      {0, presentURL.constData(), ""},
      {1, "", goneMessage.constData()},
      {2, "https://example.com/page", ""},
      {3, "", "untitled 4 could not be opened: neither a web address, a file URL nor an absolute path."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    desktop.opened.clear();
    clickRow(appsTable(), 0);
    doubleClickRow(docsTable(), c.row);
    // An empty expectation means that the desktop must not have been asked at all.
    EXPECT_EQ(desktop.opened, *c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList{});
    // A hidden label counts as no message, whatever text it still holds. Row 2 comes after the
    // failure in row 1, so a line left over from there would show up.
    EXPECT_EQ(docs().messageLabel()->isVisibleTo(tab.get()) ? docs().messageLabel()->text() : QString(),
              QString::fromUtf8(c.message));
  }
}

TEST_F(QuilletsTabTest, ALongDocumentIdKeepsItsBeginningAndEnd) {
  // The id has 318 characters, 10 before the run of x and 8 after it, far too many for the column.
  const QString longID = QStringLiteral("/home/ann/") + QString(300, QLatin1Char('x')) + QStringLiteral("/end.txt");
  makeNote("org.example.A", longID, "long");
  showTab();
  DocCell* cell = docs().cellAtRow(0);
  ASSERT_TRUE(cell);
  const QString shown = cell->textField()->text();
  // What is shown is the id's own beginning and end, around one ellipsis.
  const QStringList parts = shown.split(QChar(0x2026));
  ASSERT_EQ(parts.size(), 2) << shown.toStdString();
  // The lengths are checked because every string starts and ends with an empty one: without them,
  // a lone ellipsis would pass the comparisons below.
  EXPECT_GE(parts[0].size(), 3);
  EXPECT_GE(parts[1].size(), 3);
  EXPECT_TRUE(longID.startsWith(parts[0])) << shown.toStdString();
  EXPECT_TRUE(longID.endsWith(parts[1])) << shown.toStdString();
  EXPECT_EQ(cell->toolTip(), longID);
  // Only the text in the field is shortened; tooltip and full text keep the whole id.
  EXPECT_EQ(cell->fullText(), longID);
}

TEST_F(QuilletsTabTest, QuilletsOwnApplicationListsNoDocuments) {
  // Using the same id twice makes this an application note, so Quillet gets a row and an editor
  // text although its document list stays empty.
  makeNote(QLatin1String(QuilletManager::kOwnBundleID), QLatin1String(QuilletManager::kOwnBundleID), "own");
  showTab();
  EXPECT_EQ(appRows(), QStringList{QLatin1String(QuilletManager::kOwnBundleID)});
  EXPECT_EQ(docRows(), QStringList{});
  EXPECT_EQ(shownText(), QStringLiteral("own"));
}

TEST_F(QuilletsTabTest, AnEmptyStoreShowsNothingToSelectOrDelete) {
  showTab();
  EXPECT_EQ(appRows(), QStringList{});
  EXPECT_EQ(appsTable().selectedRow(), -1);
  EXPECT_FALSE(apps().deleteButton()->isEnabled());
  // The buttons are disabled and would swallow a click, so the handlers are called directly to
  // show that they cope with an empty list.
  apps().deleteClicked();
  docs().deleteClicked();
  apps().doubleClickedAction();
  EXPECT_FALSE(popover());
  EXPECT_EQ(shownText(), QStringLiteral("(none)"));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST_F(QuilletsTabTest, TheSearchFieldShowsTheQuilletSearchMenuWhileTheTabIsInFront) {
  showTab();
  // Both fields are locals that die before the tab, which is why the test ends by detaching the
  // tab from them.
  QLineEdit first, second;
  tab->setSearchField(&first);
  ASSERT_TRUE(tab->searchMenu());
  EXPECT_EQ(tab->searchMenu()->title(), QStringLiteral("Search By"));
  EXPECT_EQ(tab->searchMenu()->actions().size(), 3);
  EXPECT_EQ(first.actions().size(), 1);
  tab->setSearchField(&second);
  // Handing over a new field takes the action off the old one, so a field that is no longer used
  // does not keep the menu.
  EXPECT_EQ(first.actions().size(), 0);
  EXPECT_EQ(second.actions().size(), 1);
  tab->setSearchField(nullptr);
  EXPECT_EQ(second.actions().size(), 0);
  // With no field to serve, the tab gives up the menu itself and not just the action on the field.
  EXPECT_FALSE(tab->searchMenu());
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// With the real desktop: a launch that cannot work is refused before anything starts.
TEST_F(QuilletsTabTest, ABrokenOrVanishedDesktopFileIsRefusedOnScreen) {
  Workspace realDesktop;
  // Replaces the recording desktop of the fixture up to the end of this test, since that one would
  // not look at the desktop files.
  ScopedShared<Workspace> real(realDesktop);
  // The Exec value opens a quote before "unclosed" and never closes it, so it cannot be split into
  // a program and its arguments.
  test::writeFile(h.dir.filePath("applications/org.example.Broken.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Broken\nExec=broken \"unclosed\n");
  // This Exec line is well formed, but no program of that name is expected on the machine.
  test::writeFile(h.dir.filePath("applications/org.example.Missing.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Missing\nExec=quillet-no-such-program-x %U\n");
  makeNote("org.example.Broken", "org.example.Broken", "1");
  makeNote("org.example.Missing", "org.example.Missing", "2");
  makeNote("org.example.Vanished", "org.example.Vanished", "3");
  showTab();
  // One reason for each row: the notes were made in this order, and the rows follow it.
  const char* expected[] = {
      "Broken could not be started: the Exec line has an unclosed quote.",
      "Missing could not be started: the program quillet-no-such-program-x is not installed.",
      "Vanished could not be started: it is not installed (no desktop file).",
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // Selecting the row first means the double click meets a settled selection, and each round
    // must replace the message of the round before.
    clickRow(appsTable(), row);
    doubleClickRow(appsTable(), row);
    EXPECT_TRUE(apps().messageLabel()->isVisibleTo(tab.get()));
    EXPECT_EQ(apps().messageLabel()->text(), QString::fromUtf8(expected[row]));
  }
}

}  // namespace
}  // namespace quillet
