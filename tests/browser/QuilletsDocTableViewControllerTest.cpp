/*
 * Checks the document list between the application list and the editor: what fills it, what
 * empties it and how a note is deleted from it. It fills when SelectedAppChanged brings an
 * application and empties on any ResultsChanged, including the posts of other tabs. Changes to the
 * stored notes rebuild the application list without a selection, so the documents are gone until
 * an application is selected again.
 */
#include "browser/QuilletsDocTableViewController.h"

#include "QuilletsFixture.h"

namespace quillet {
namespace {

using test::QuilletsFixture;

class QuilletsDocTableTest : public QuilletsFixture {};

TEST_F(QuilletsDocTableTest, DeletingADocumentNoteAsksWithItsWholeId) {
  makeNote("org.example.A", "org.example.A", "app");
  makeNote("org.example.A", "/docs/first.txt", "1");
  makeNote("org.example.A", "https://example.com/a?b=c", "2");
  showTab();
  // The application note is not listed among the documents, so row 0 is first.txt and row 1 the
  // web address.
  clickRow(docsTable(), 1);
  QTest::keyClick(&docsTable(), Qt::Key_Backspace);
  ConfirmDeleteViewController* asked = popover();
  ASSERT_TRUE(asked);
  // The prompt carries the id in full, with its query.
  EXPECT_EQ(asked->promptText(), QStringLiteral("Delete doc note for \"https://example.com/a?b=c\" ?"));
  QTest::keyClick(asked, Qt::Key_Return);
  settle();
  EXPECT_EQ(noteCount(), 2);
  EXPECT_FALSE(manager->noteFor(QStringLiteral("org.example.A"), QStringLiteral("https://example.com/a?b=c")));
  // The application list was rebuilt: no application selected, the list and editor empty.
  EXPECT_EQ(appsTable().selectedRow(), -1);
  EXPECT_EQ(docRows(), QStringList{});
  EXPECT_EQ(shownText(), QStringLiteral("(none)"));
}

TEST_F(QuilletsDocTableTest, AConfirmationOutlivedByItsNoteDeletesNothing) {
  makeNote("org.example.A", "/docs/first.txt", "1");
  makeNote("org.example.A", "/docs/second.txt", "2");
  showTab();
  clickRow(docsTable(), 0);
  QTest::mouseClick(docs().deleteButton(), Qt::LeftButton);
  ConfirmDeleteViewController* asked = popover();
  ASSERT_TRUE(asked);
  // After this the second document is the first one left, so a deletion by row number would take
  // the wrong note.
  ASSERT_TRUE(manager->deleteNote(manager->noteFor(QStringLiteral("org.example.A"), QStringLiteral("/docs/first.txt"))));
  asked->yesClicked();
  settle();
  // One of two notes was deleted above, and the late Yes must not take the other.
  EXPECT_EQ(noteCount(), 1);
  EXPECT_TRUE(manager->noteFor(QStringLiteral("org.example.A"), QStringLiteral("/docs/second.txt")));
}

TEST_F(QuilletsDocTableTest, TheListFollowsTheApplicationSelectionAndTheSearches) {
  makeNote("org.example.A", "/docs/a1.txt", "zebra");
  makeNote("org.example.A", "/docs/a2.txt", "horse");
  makeNote("org.example.A", "/docs/a3.txt", "zebra too");
  showTab();
  struct Case {
    const char* what;
    std::function<void()> act;
    QStringList docs;
  };
  // The note is null on purpose: the bundle id is enough to list the documents.
  const App a{QStringLiteral("org.example.A"), nullptr};
  // The cases run in order on one tab and build on each other. The search for "zebra" stays on
  // afterwards, so selecting A again lists a1 and a3 and leaves out a2, whose text is "horse".
  const Case cases[] = {
      {"an application", [&] { h.center.post(QStringLiteral("SelectedAppChanged"), a); },
       {"/docs/a1.txt", "/docs/a2.txt", "/docs/a3.txt"}},
      {"no application", [&] { h.center.post(QStringLiteral("SelectedAppChanged")); }, {}},
      {"another kind of object", [&] { h.center.post(QStringLiteral("SelectedAppChanged"), QStringLiteral("x")); }, {}},
      {"Quillet itself",
       [&] { h.center.post(QStringLiteral("SelectedAppChanged"), App{QLatin1String(QuilletManager::kOwnBundleID), nullptr}); },
       {}},
      // Any search's results, also another tab's, empty the list until the next selection.
      {"a search", [&] { manager->searchController().setSearchText(QStringLiteral("zebra")); }, {}},
      {"an application while searching", [&] { h.center.post(QStringLiteral("SelectedAppChanged"), a); },
       {"/docs/a1.txt", "/docs/a3.txt"}},
      {"another tab's results", [&] { h.center.post(QStringLiteral("ResultsChanged")); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    settle();
    EXPECT_EQ(docRows(), c.docs);
    // Listing documents selects none of them, so the editor is not switched to a document unasked.
    EXPECT_EQ(docsTable().selectedRow(), -1);
    // An application counts as current here exactly when it has rows; a post that empties the list
    // also clears it.
    EXPECT_EQ(bool(docs().currentApp()), !c.docs.isEmpty());
  }
  // The last case left the list empty, so there is no first document and the selection stays at
  // -1.
  docs().selectFirstDoc();
  EXPECT_EQ(docsTable().selectedRow(), -1);
}

TEST_F(QuilletsDocTableTest, ANewDocumentNoteOfTheShownApplicationIsListed) {
  makeNote("org.example.A", "/docs/a1.txt", "1");
  showTab();
  ASSERT_EQ(docRows(), QStringList{"/docs/a1.txt"});
  // Created by the note window: the application list is rebuilt and the selection cleared.
  makeNote("org.example.A", "/docs/a2.txt", "2");
  EXPECT_EQ(docRows(), QStringList{});
  // Selecting the application again is what makes the new note visible, after the older one.
  clickRow(appsTable(), 0);
  EXPECT_EQ(docRows(), (QStringList{"/docs/a1.txt", "/docs/a2.txt"}));
}

}  // namespace
}  // namespace quillet
