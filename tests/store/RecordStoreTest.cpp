#include "store/RecordStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "RecordTestSupport.h"
#include "store/Note.h"
#include "store/Quillet.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

QString storePath() { return URLProvider::databaseFileURL().toLocalFile(); }

// A store that lost its records while note files remain lists them again on its first opening:
// new, empty and kept-aside files alike. A sound store is never rebuilt.
TEST(RecordStoreTest, AStoreThatBeganEmptyIsRebuiltFromTheNoteFiles) {
  test::FixtureApplications apps;
  const QString quillets = URLProvider::quilletStorageURL().toLocalFile();
  const QString notes = URLProvider::noteStorageURL().toLocalFile();
  const struct {
    const char* label;
    QByteArray store;  // empty: a 0-byte file; "none": no file
    bool keptAside;
  } rows[] = {
      {"no store file", "none", false},
      {"a 0-byte store file", "", false},
      {"a damaged store file", QByteArray("SQLite format 3\0", 16) + QByteArray(8000, '\x5a'), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    test::removeDefaultStore();
    QDir(URLProvider::appStorageURL().toLocalFile()).removeRecursively();
    test::writeFile(quillets + "TextEdit/home/ann/list.txt/ Note.rtfd", "{\\rtf1 list}");
    test::writeFile(notes + "Welcome.rtfd/TXT.rtf", "{\\rtf1 welcome}");
    if (row.store != "none") test::writeFile(storePath(), row.store);

    const auto opening = RecordStore::openApplicationStore();
    ASSERT_TRUE(opening.store) << opening.error.toStdString();
    EXPECT_EQ(!opening.store->keptAsidePath().isEmpty(), row.keptAside);
    ASSERT_TRUE(opening.rebuilt);
    EXPECT_EQ(opening.rebuilt->contextNotes, 1);
    EXPECT_EQ(opening.rebuilt->freeStandingNotes, 1);
    const auto quilletRecords = opening.store->objects<Quillet>();
    ASSERT_EQ(quilletRecords.size(), 1u);
    EXPECT_EQ(quilletRecords[0]->docID(), "/home/ann/list.txt");
    EXPECT_EQ(opening.store->objects<Note>().size(), 1u);
    // Later openings share the store and rebuild nothing more.
    const auto again = RecordStore::openApplicationStore();
    EXPECT_EQ(again.store, opening.store);
    EXPECT_FALSE(again.rebuilt);
  }
  // Reopened from its file, a sound store is taken as it is.
  test::writeFile(quillets + "TextEdit/home/ann/other.txt/ Note.rtfd", "{\\rtf1 other}");
  const auto reopened = RecordStore::openApplicationStore();
  EXPECT_FALSE(reopened.rebuilt);
  EXPECT_EQ(reopened.store->count(Quillet::schema()), 1);
}

}  // namespace
}  // namespace quillet
