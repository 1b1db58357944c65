#include "shell/StoreStartupCheck.h"

#include <QDir>
#include <gtest/gtest.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include "platform/store/ObjectStore.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

class StoreStartupCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectStore::setBusyTimeoutForTesting(20);
    QDir().mkpath(URLProvider::appStorageURL().toLocalFile());
  }
  StoreStartupCheck::Prompts prompts(std::function<bool()> retry) {
    return {[this, retry](const QString& m) {
              asked << m;
              return retry();
            },
            [this](const QString& m) { told << m; }, [this](const QString& m) { informed << m; }};
  }
  static QString path() { return URLProvider::databaseFileURL().toLocalFile(); }

  QStringList asked, told, informed;
};

// The store held by another connection: the user is asked, and may try again once it is free or
// quit; the file is never touched meanwhile.
TEST_F(StoreStartupCheckTest, ALockedStoreAsksToTryAgainOrQuit) {
  { ASSERT_TRUE(RecordStore::open()); }
  // The store opened and closed just above has created the file; this connection has no create
  // flag and would fail without it.
  auto other = std::make_unique<SQLite::Database>(path().toStdString(), SQLite::OPEN_READWRITE);
  other->exec("PRAGMA locking_mode = EXCLUSIVE");
  // BEGIN EXCLUSIVE takes the lock at once instead of at the first write, so the store is already
  // blocked when the check runs.
  other->exec("BEGIN EXCLUSIVE");

  StoreStartupCheck quitting(prompts([] { return false; }));
  EXPECT_FALSE(quitting.run());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("in use by another program"));
  EXPECT_TRUE(asked[0].contains(path()));
  EXPECT_FALSE(quitting.store());

  asked.clear();
  // The first attempt meets the lock, the question drops the other connection and answers true,
  // and the second attempt succeeds, which leaves exactly one question.
  StoreStartupCheck retrying(prompts([&] {
    other.reset();  // the other program lets go while the question is open
    return true;
  }));
  EXPECT_TRUE(retrying.run());
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(retrying.store());
  EXPECT_TRUE(told.isEmpty());
  // A locked file must not be treated as a damaged one and moved aside.
  EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList({"*unusable*"}), QStringList());
}

TEST_F(StoreStartupCheckTest, AKeptAsideStoreIsToldWithWhereItWentAndWhatCameBack) {
  test::writeFile(path(), QByteArray("not a database at all ").repeated(300));
  StoreStartupCheck check(prompts([] { return false; }));
  EXPECT_TRUE(check.run());
  ASSERT_TRUE(check.store());
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].contains(check.store()->keptAsidePath()));
  EXPECT_TRUE(informed[0].contains("0 context notes and 0 free-standing notes"));
  EXPECT_TRUE(told.isEmpty()) << "the start goes on: nothing waits for the message";
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(StoreStartupCheckTest, AnEmptyStoreBesideNoteFilesIsToldWhatCameBack) {
  test::writeFile(path(), QByteArray());
  test::writeFile(URLProvider::noteStorageURL().toLocalFile() + "Shopping.rtfd", "{\\rtf1 milk}");
  StoreStartupCheck check(prompts([] { return false; }));
  EXPECT_TRUE(check.run());
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].contains("was empty"));
  EXPECT_TRUE(informed[0].contains("1 free-standing notes were listed again"));
  EXPECT_TRUE(told.isEmpty()) << "the start goes on: nothing waits for the message";
}

TEST_F(StoreStartupCheckTest, AStoreThatCannotBeOpenedIsToldAndQuits) {
  RecordStore::Opening failure;
  failure.problem = ObjectStore::OpenProblem::Other;
  failure.error = QStringLiteral("the file holds another program's tables");
  StoreStartupCheck check(prompts([] { return true; }), [&] { return failure; });
  EXPECT_FALSE(check.run());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains("another program's tables"));
  EXPECT_TRUE(told[0].contains("left as it is"));
  EXPECT_TRUE(informed.isEmpty());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(StoreStartupCheckTest, ASoundStoreSaysNothing) {
  StoreStartupCheck check(prompts([] { return false; }));
  EXPECT_TRUE(check.run());
  EXPECT_TRUE(check.store());
  EXPECT_TRUE(told.isEmpty());
  EXPECT_TRUE(informed.isEmpty());
  EXPECT_TRUE(asked.isEmpty());
}

}  // namespace
}  // namespace quillet
