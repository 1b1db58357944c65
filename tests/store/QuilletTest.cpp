/*
 * Checks how a Quillet classifies itself and finds its text from two strings, an application's
 * bundle ID and a docID. Most tests install a FakeNoteFiles, which supplies the path layout and
 * the rich-text reader, then put files where pathFor() says the note will look and read them back
 * through the note. The last test works on an opened record store instead, covering lookup by the
 * pair of IDs and what a deleted note still answers.
 */
#include "store/Quillet.h"

#include <QDir>
#include <gtest/gtest.h>

#include "store/RecordTestSupport.h"

namespace quillet {
namespace {

std::shared_ptr<Quillet> quillet(const QString& bundleID, const QString& docID) {
  auto q = std::make_shared<Quillet>();
  q->setAppBundleID(bundleID);
  q->setDocID(docID);
  return q;
}

TEST(Quillet, StartsWithFourEmptyFields) {
  Quillet q;
  EXPECT_TRUE(q.docID().isEmpty() && q.themeName().isEmpty() && q.filePath().isEmpty() && q.appBundleID().isEmpty());
  EXPECT_TRUE(Quillet::primaryKey().isEmpty());
}

// An app note has a docID equal to its bundleID, a URL note has a docID starting with a scheme,
// and a Finder note is a path under the Finder's bundleID. The same sort of path under gedit is
// none of the three.
TEST(Quillet, KindsOfNote) {
  test::FakeNoteFiles files(test::dataDir() + QStringLiteral("/kinds"));
  const struct {
    const char* bundleID;
    const char* docID;
    bool app, url, finder;
  } cases[] = {
      {"com.apple.finder", "com.apple.finder", true, false, false},
      {"com.apple.finder", "/Users/ann/Report.txt", false, false, true},
      {"org.gnome.gedit", "org.gnome.gedit", true, false, false},
      {"org.gnome.gedit", "/home/ann/notes.txt", false, false, false},
      {"firefox", "https://example.com/page?q=1", false, true, false},
      {"org.gnome.Nautilus", "file:///home/ann/Report.txt", false, true, false},
      {"org.gnome.gedit", "", false, false, false},
      {"caf\u00e9.app", "cafe\u0301.app", true, false, false},  // canonically equivalent identifiers
  };
  // The last row spells é as one code point in one string and as e plus a combining accent in the
  // other, so comparing code units would wrongly tell them apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.docID);
    const auto q = quillet(QString::fromUtf8(c.bundleID), QString::fromUtf8(c.docID));
    EXPECT_EQ(q->isAppNote(), c.app);
    EXPECT_EQ(q->isURLNote(), c.url);
    EXPECT_EQ(q->isFinderNote(), c.finder);
  }
}

TEST(Quillet, ReadsItsTextFromTheFileOfItsPair) {
  const QString root = test::dataDir() + QStringLiteral("/files");
  test::FakeNoteFiles files(root);
  const auto present = quillet("org.gnome.gedit", "/home/ann/a.txt");
  const auto missing = quillet("org.gnome.gedit", "/home/ann/gone.txt");
  const auto unreadable = quillet("org.gnome.gedit", "/home/ann/folder.txt");
  const auto plain = quillet("org.gnome.gedit", "/home/ann/plain.txt");
  // The fake reader drops the five characters of the {\rtf marker, which leaves hello as the text.
  files.put(files.pathFor("now", "org.gnome.gedit", "/home/ann/a.txt"), "{\\rtfhello");
  files.put(files.pathFor("now", "org.gnome.gedit", "/home/ann/plain.txt"), "just bytes");
  // A folder at the note's path exists but cannot be read as a file, which makes the unreadable
  // case.
  QDir().mkpath(files.pathFor("now", "org.gnome.gedit", "/home/ann/folder.txt"));

  test::LogCapture log;
  EXPECT_TRUE(present->hasFile());
  EXPECT_EQ(present->rawText(), QStringLiteral("hello"));
  EXPECT_FALSE(missing->hasFile());
  EXPECT_EQ(missing->rawText(), QString());
  EXPECT_EQ(plain->rawText(), QString());
  EXPECT_TRUE(log.lines().empty()) << "a missing file or one that is no rich text is not an error";

  // This read must follow the check for an empty log, because it is the one expected to write
  // there.
  EXPECT_TRUE(unreadable->hasFile());
  EXPECT_EQ(unreadable->rawText(), QString());
  EXPECT_TRUE(log.contains("rawText()"));
}

TEST(Quillet, RichTextQueriesReadTheOlderEditionsFileAndTheOldFilePath) {
  test::FakeNoteFiles files(test::dataDir() + QStringLiteral("/old"));
  const auto current = quillet("org.gnome.gedit", "/home/ann/a.txt");
  files.put(files.pathFor("now", "org.gnome.gedit", "/home/ann/a.txt"), "{\\rtfnew");
  // Only the "now" layout has a file so far, so an empty result shows that this query looks
  // elsewhere than rawText() does.
  EXPECT_TRUE(current->attributedRawText().isEmpty());

  files.put(files.pathFor("old", "org.gnome.gedit", "/home/ann/a.txt"), "{\\rtfolder");
  EXPECT_EQ(current->attributedRawText().string(), QStringLiteral("older"));

  EXPECT_TRUE(current->oldFileattributedRawText().isEmpty());
  const QString legacy = test::dataDir() + QStringLiteral("/old/legacy.rtf");
  files.put(legacy, "{\\rtflegacy");
  current->setFilePath(legacy);
  EXPECT_EQ(current->oldFileattributedRawText().string(), QStringLiteral("legacy"));
}

TEST(Quillet, LookupByPairUsesTheStoreAndDeletedNoteReadsEmpty) {
  test::removeDefaultStore();
  auto store = RecordStore::open();
  ASSERT_TRUE(store);
  for (const char* doc : {"org.gnome.gedit", "/home/ann/a.txt", "/home/ann/b.txt"})
    EXPECT_TRUE(store->write([&] { store->add(quillet("org.gnome.gedit", doc)); }));
  // Three notes share this bundleID; the docID condition narrows them to one.
  const auto found = store->objects<Quillet>(Query().where("appBundleID", "org.gnome.gedit").where("docID", "/home/ann/b.txt"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(store->write([&] { store->remove(found[0]); }));
  // The result list still holds the deleted object, whose getters must answer with empty values.
  EXPECT_TRUE(found[0]->isInvalidated());
  EXPECT_FALSE(found[0]->isAppNote());
  EXPECT_FALSE(found[0]->hasFile());
  EXPECT_EQ(found[0]->docID(), QString());
  EXPECT_EQ(store->objects<Quillet>().size(), 2u);
}

}  // namespace
}  // namespace quillet
