#include "store/QuilletsSearchController.h"

#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "RecordTestSupport.h"

namespace quillet {
namespace {

class QuilletsSearchControllerTest : public ::testing::Test {
 protected:
  // Both the store and the note folder are emptied before the controller is made, so records or
  // files of an earlier test cannot add matches.
  void SetUp() override {
    test::removeDefaultStore();
    QDir(URLProvider::quilletStorageURL().toLocalFile()).removeRecursively();
    db_ = RecordStore::open();
    ASSERT_TRUE(db_);
    apps_.add(QStringLiteral("org.example.abc"), QStringLiteral("Name=ABCapp"));
    search_ = std::make_unique<QuilletsSearchController>(db_, center_);
  }
  // Without a text the record has no file at all, which differs from an empty text, where a file
  // holding just the rich-text marker is written.
  std::shared_ptr<Quillet> note(const QString& bundleID, const QString& docID, const std::optional<QString>& text = {}) {
    auto q = std::make_shared<Quillet>();
    EXPECT_TRUE(db_->write([&] {
      q->setAppBundleID(bundleID);
      q->setDocID(docID);
      db_->add(q);
    }));
    if (text) test::FakeNoteFiles::put(pathOf(*q), test::fakeRichText(*text));
    return q;
  }
  static QString pathOf(const Quillet& q) { return NoteFileAccess::shared().noteFilePath(q.appBundleID(), q.docID()); }
  // Keeps the order and the repeats of results(), so a note matching in two fields is listed
  // twice.
  QStringList found(const QString& text) {
    search_->setSearchText(text);
    QStringList out;
    for (const auto& q : search_->results()) out << q->docID();
    return out;
  }

  // Members are destroyed in reverse order: search_ goes first, while the store and notification
  // center it was given still exist.
  test::FixtureApplications apps_;
  test::FakeRichTextFiles richText_;
  std::shared_ptr<ObjectStore> db_;
  NotificationCenter center_;
  std::unique_ptr<QuilletsSearchController> search_;
};

TEST_F(QuilletsSearchControllerTest, EachFieldMatchesInLowerCaseAndMatchesAreListedPerField) {
  const QString abc = QStringLiteral("org.example.abc");
  note(abc, abc, QStringLiteral("nothing here"));
  note(QStringLiteral("com.apple.TextEdit"), QStringLiteral("/home/ann/ABC list.txt"));
  note(QStringLiteral("com.apple.Safari"), QStringLiteral("http://example.org/"), QStringLiteral("Call Abc tomorrow"));
  note(abc, QStringLiteral("/home/ann/abc.txt"), QStringLiteral("see abc"));
  note(QStringLiteral("com.apple.Preview"), QStringLiteral("/home/ann/photo.png"), QStringLiteral("unrelated"));

  // Note matches first, then application matches, then document matches; a note matching in
  // every field appears once in each run.
  EXPECT_EQ(found(QStringLiteral("abc")),
            (QStringList{"http://example.org/", "/home/ann/abc.txt",                       // note text
                         "org.example.abc", "/home/ann/abc.txt",                           // app name ABCapp
                         "org.example.abc", "/home/ann/ABC list.txt", "/home/ann/abc.txt"}));  // doc id
  // The runs above are 2 note texts, 2 application matches and 3 docIDs, which makes the 7 entries
  // of the combined list.
  EXPECT_EQ(search_->appResults().size(), 2u);
  EXPECT_EQ(search_->docResults().size(), 3u);
  EXPECT_EQ(search_->noteResults().size(), 2u);

  const struct {
    std::uint64_t fields;
    QStringList expected;
  } cases[] = {
      {QuilletsSearchController::SearchFields::App, {"org.example.abc", "/home/ann/abc.txt"}},
      {QuilletsSearchController::SearchFields::Doc, {"org.example.abc", "/home/ann/ABC list.txt", "/home/ann/abc.txt"}},
      {QuilletsSearchController::SearchFields::Note, {"http://example.org/", "/home/ann/abc.txt"}},
  };
  // The rounds share one controller, so each first switches every field on and starts alike
  // whatever the last round left. Actions are paired with the bits 1, 2 and 4 by position: for a
  // row with the value 2, the first and third are switched off.
  for (const auto& c : cases) {
    auto menu = search_->searchMenu();
    // Switch on the wanted field, then off the others.
    for (QAction* item : menu->actions())
      if (!item->isChecked()) item->trigger();
    const std::uint64_t bits[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
      if (bits[i] != c.fields) menu->actions()[i]->trigger();
    EXPECT_EQ(search_->resultsFields(), c.fields);
    // The search text is upper case this time and must find the same notes as abc did.
    EXPECT_EQ(found(QStringLiteral("ABC")), c.expected) << c.fields;
  }
}

TEST_F(QuilletsSearchControllerTest, MissingAndUnreadableNoteFilesMatchNothing) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  note(edit, QStringLiteral("/a.txt"));                      // no file
  note(edit, QStringLiteral("/b.txt"), QStringLiteral(""));  // empty text
  const auto unreadable = note(edit, QStringLiteral("/c.txt"));
  QDir().mkpath(pathOf(*unreadable));  // a folder without text
  test::FakeNoteFiles::put(pathOf(*note(edit, QStringLiteral("/d.txt"))), "plain bytes, not rich text");
  test::LogCapture log;
  EXPECT_TRUE(search_->noteResults().empty());
  // The plain file of /d.txt contains the word text, so a match would appear here if bytes that
  // are no rich text were searched. Only the note field is asked, as other fields may match.
  search_->setSearchText(QStringLiteral("text"));
  EXPECT_TRUE(search_->noteResults().empty());
}

TEST_F(QuilletsSearchControllerTest, NoteTextIsReadAgainWhenItsFileChanges) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const auto q = note(edit, QStringLiteral("/list.txt"), QStringLiteral("buy apples"));
  EXPECT_EQ(found(QStringLiteral("apples")).size(), 1);
  // Same size, written in place.
  test::writeFile(pathOf(*q), test::fakeRichText(QStringLiteral("buy melons")));
  EXPECT_EQ(found(QStringLiteral("apples")).size(), 0);
  EXPECT_EQ(found(QStringLiteral("melons")).size(), 1);
  // Replaced by a package whose text then changes in place.
  QFile::remove(pathOf(*q));
  // The plain file had to go first, because its path now becomes a folder. The fake reader cannot
  // read folders, so the earlier text must vanish from the results, not linger.
  test::FakeNoteFiles::put(pathOf(*q) + QStringLiteral("/TXT.rtf"), test::fakeRichText(QStringLiteral("x")));
  EXPECT_EQ(found(QStringLiteral("melons")).size(), 0);
  QDir(pathOf(*q)).removeRecursively();
  EXPECT_EQ(found(QStringLiteral("buy")).size(), 0);
}

// While one search goes on, an application installed, renamed or removed is matched by the name it
// has now, at the very next keystroke: the same answers a fresh search gives.
TEST_F(QuilletsSearchControllerTest, ApplicationNamesFollowInstallingAndRemovingDuringASearch) {
  const QString id = QStringLiteral("org.example.Quill");
  note(id, QStringLiteral("/home/ann/draft.txt"));
  const QStringList draft{"/home/ann/draft.txt"};
  const struct {
    const char* step;
    std::function<void()> change;
    QStringList byName, byFallback;  // found by "writ" and by "quill"
  } steps[] = {
      {"not installed: the last part of its id", [] {}, {}, draft},
      {"installed", [&] { apps_.add(id, QStringLiteral("Name=Writer")); }, draft, {}},
      {"replaced by another name", [&] {
         QFile::remove(apps_.desktopFile(id));
         apps_.add(id, QStringLiteral("Name=Scribe"));
       }, {}, {}},
      {"removed", [&] { QFile::remove(apps_.desktopFile(id)); }, {}, draft},
  };
  search_->setSearchText(QStringLiteral("w"));  // one search, from before the first change on
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.change();
    EXPECT_EQ(found(QStringLiteral("writ")), s.byName);
    EXPECT_EQ(found(QStringLiteral("quill")), s.byFallback);
    QuilletsSearchController fresh(db_, center_);
    fresh.setSearchText(QStringLiteral("writ"));
    EXPECT_EQ(fresh.results().size(), std::size_t(s.byName.size())) << "a fresh search agrees";
  }
}

// The search keeps what it drew from each record between keystrokes; a record changed in the
// store since is matched by what it holds now, by every field, with no keystroke in between.
TEST_F(QuilletsSearchControllerTest, ANoteChangedInTheStoreIsMatchedByWhatItHoldsNow) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const auto q = note(edit, QStringLiteral("/home/ann/old.txt"), QStringLiteral("pears"));
  note(edit, QStringLiteral("/home/ann/other.txt"), QStringLiteral("figs"));
  EXPECT_EQ(found(QStringLiteral("old")), QStringList{"/home/ann/old.txt"});
  ASSERT_TRUE(db_->write([&] { q->setDocID(QStringLiteral("/home/ann/new.txt")); }));
  test::FakeNoteFiles::put(pathOf(*q), test::fakeRichText(QStringLiteral("plums")));
  search_->refreshResults();
  EXPECT_TRUE(search_->results().empty()) << "neither its old id nor its old text";
  EXPECT_EQ(found(QStringLiteral("new")), QStringList{"/home/ann/new.txt"});
  EXPECT_EQ(found(QStringLiteral("plums")), QStringList{"/home/ann/new.txt"});
  EXPECT_TRUE(found(QStringLiteral("pears")).empty());
}

TEST_F(QuilletsSearchControllerTest, DeletedNotesAreNeverHandedOut) {
  const auto q = note(QStringLiteral("com.apple.TextEdit"), QStringLiteral("/home/ann/plan.txt"));
  note(QStringLiteral("com.apple.TextEdit"), QStringLiteral("/home/ann/plan b.txt"));
  EXPECT_EQ(found(QStringLiteral("plan")).size(), 2);
  // No new search text is set after the removal: results() itself has to drop the deleted note
  // from matches found before.
  ASSERT_TRUE(db_->write([&] { db_->remove(q); }));
  ASSERT_EQ(search_->results().size(), 1u);
  EXPECT_EQ(search_->results().front()->docID(), QStringLiteral("/home/ann/plan b.txt"));
}

TEST_F(QuilletsSearchControllerTest, WithoutAStoreNothingIsFound) {
  // The fixture's store does receive a note whose docID contains x, so an empty result comes from
  // the null store and not from a lack of matches.
  QuilletsSearchController none(nullptr, center_);
  note(QStringLiteral("com.apple.TextEdit"), QStringLiteral("/x"));
  none.setSearchText(QStringLiteral("x"));
  EXPECT_TRUE(none.results().empty() && none.appResults().empty() && none.noteResults().empty());
}

}  // namespace
}  // namespace quillet
