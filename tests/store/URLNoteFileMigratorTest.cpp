/*
 * Tests the conversion step for URL notes, which sets a flag in the shared defaults and logs what
 * it found, but leaves the note files as they are. The fixture puts defaults of its own in place
 * of the shared ones, because the migrator's static functions are given none. One test runs
 * without a store, the other with a mix of URL and other records.
 */
#include "store/URLNoteFileMigrator.h"

#include <gtest/gtest.h>

#include "store/MigrationFixtures.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"

namespace quillet {
namespace {

class URLNoteFileMigratorTest : public test::MigrationTest {
 protected:
  URLNoteFileMigratorTest() : scopedDefaults_(standard_) {}
  void SetUp() override {
    MigrationTest::SetUp();
    test::removeDefaultStore();
  }
  // Declared before scopedDefaults_, which is built from it and must be destroyed first.
  UserDefaults standard_{QLatin1String(UserDefaults::kStandardDomain), test::configDir() + QStringLiteral("/url-notes")};
  ScopedShared<UserDefaults> scopedDefaults_;
};

TEST_F(URLNoteFileMigratorTest, WithoutAStoreOnlyTheFlagIsSet) {
  EXPECT_FALSE(URLNoteFileMigrator::hasConverted());
  URLNoteFileMigrator::convertURLNoteFiles();
  EXPECT_TRUE(URLNoteFileMigrator::hasConverted());
  // Looking for notes to convert must not create the storage folder.
  EXPECT_FALSE(QFileInfo::exists(test::pathOf(URLProvider::appStorageURL())));
  // Synchronised: a fresh reader of the domain sees it.
  EXPECT_TRUE(UserDefaults::persistentDomain(QLatin1String(UserDefaults::kStandardDomain), test::configDir() + QStringLiteral("/url-notes"))
                  ->value(QLatin1String(URLNoteFileMigrator::DefaultsKeys::HasConvertedURLNotes))
                  .toBool());
}

TEST_F(URLNoteFileMigratorTest, URLNotesKeepTheirFlatFilesAndNothingIsCopied) {
  const QString bundle = QStringLiteral("org.mozilla.firefox");
  const QString web = QStringLiteral("https://example.com/a/b");
  const QString missing = QStringLiteral("https://example.com/gone");
  {
    auto store = RecordStore::open();
    ASSERT_TRUE(store->write([&] {
      // Four records, of which two have web addresses; the file path and the bundle identifier are
      // not URL notes. That gives the count of 2 in the log.
      for (const QString& doc : {web, missing, QStringLiteral("/home/ann/a.txt"), bundle}) {
        auto q = std::make_shared<Quillet>();
        q->setAppBundleID(bundle);
        q->setDocID(doc);
        store->add(q);
      }
    }));
  }
  // Only the first web note gets a file. The other has none, and its address is expected in the
  // log.
  put(RTFFileManager::shared().flatFileURLFor(bundle, web)->toLocalFile(), "{\\rtf web");
  const auto before = test::tree(test::pathOf(URLProvider::quilletStorageURL()));
  test::LogCapture log;
  URLNoteFileMigrator::convertURLNoteFiles();
  EXPECT_TRUE(URLNoteFileMigrator::hasConverted());
  // Comparing the whole tree before and after also catches added copies, which a check of the one
  // file would miss.
  EXPECT_EQ(test::tree(test::pathOf(URLProvider::quilletStorageURL())), before);
  EXPECT_TRUE(log.contains("gone"));
  EXPECT_TRUE(log.contains("2 URL note(s)"));
}

}  // namespace
}  // namespace quillet
