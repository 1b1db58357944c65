/*
 * Runs the migration of older data as a start-up would, once with nothing to migrate and once with
 * a step that fails halfway. Two flags in the defaults are involved: one says that the whole
 * migration is finished, the other only that the preferences were copied. Together they let a
 * later start skip everything, or resume after the preferences without overwriting what the user
 * has changed since.
 */
#include "store/TorvanDataMigrator.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "store/DatabaseMover.h"
#include "store/DefaultsMigrator.h"
#include "store/ItemMover.h"
#include "store/MigrationFixtures.h"
#include "store/NoteFileMover.h"

namespace quillet {
namespace {

constexpr const char* kDone = TorvanDataMigrator::DefaultsKeys::HasMigratedTorvanData;
// Set by the preferences step alone, so it can be true while the migration as a whole is
// unfinished.
constexpr const char* kDefaultsDone = DefaultsMigrator::DefaultsKeys::hasMigratedTorvanDefaults;

class TorvanDataMigratorTest : public test::MigrationTest {
 protected:
  void SetUp() override {
    // Has to run first, because the migrators below are built from the defaults_ that the base
    // fixture provides.
    MigrationTest::SetUp();
    defaultsMigrator_ = std::make_unique<DefaultsMigrator>(*defaults_);
    migrator_ = std::make_unique<TorvanDataMigrator>(*defaults_, center_, *defaultsMigrator_, NoteFileMover::shared(),
                                                     DatabaseMover::shared());
  }
  // What the start-up does.
  void start() {
    if (!migrator_->hasMigrated()) migrator_->migrate();
  }
  static QString olderNote() {
    return test::pathOf(URLProvider::oldQuilletStorageURL()) + QStringLiteral("/gedit/gedit.rtfd");
  }

  NotificationCenter center_;
  std::unique_ptr<DefaultsMigrator> defaultsMigrator_;
  std::unique_ptr<TorvanDataMigrator> migrator_;
};

TEST_F(TorvanDataMigratorTest, WithoutOlderDataItIsMarkedDoneAndCreatesNothing) {
  test::RecordingObserver seen(center_, {QLatin1String(TorvanDataMigrator::Notifications::TorvanMigrationFinished)});
  ::testing::internal::CaptureStdout();
  // Standard output is captured around the call and dropped, which keeps the migration's messages
  // out of the test log.
  start();
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(migrator_->hasMigrated());
  EXPECT_EQ(seen.names().size(), 1);
  // With no older preferences there was nothing to copy, so this flag stays unset even though the
  // whole migration counts as done.
  EXPECT_FALSE(defaults_->persistentValues().contains(QLatin1String(kDefaultsDone)));
  EXPECT_FALSE(QFileInfo::exists(test::pathOf(URLProvider::appStorageURL())));
  EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Library")));

  // A later start runs nothing, even when older data turns up.
  ASSERT_TRUE(PropertyList::writeDictionary(configFolder_ + QStringLiteral("/com.quilletapp.Quillet-Torvan.plist"),
                                            {{QStringLiteral("Theme"), QStringLiteral("Blue")}}));
  start();
  // Still one post and no Theme value: start() saw the finished flag and did not call migrate() at
  // all.
  EXPECT_EQ(seen.names().size(), 1);
  EXPECT_FALSE(defaults_->persistentValues().contains(QStringLiteral("Theme")));

  migrator_->resetMigrationStatus();
  EXPECT_FALSE(migrator_->hasMigrated());
}

TEST_F(TorvanDataMigratorTest, AnInterruptedRunIsFinishedAtTheNextStartWithoutCopyingThePreferencesAgain) {
  ASSERT_TRUE(PropertyList::writeDictionary(configFolder_ + QStringLiteral("/com.quilletapp.Quillet-Torvan.plist"),
                                            {{QStringLiteral("Theme"), QStringLiteral("Blue")}}));
  test::FakeNoteFiles::put(olderNote(), "{\\rtf app");
  {
    // Makes the move of the Quillets folder fail for the length of this block. The second start
    // runs outside it, with the usual file system back in place.
    test::FailingRename failing("/Quillets");
    ScopedFileSystem scoped(failing);
    ::testing::internal::CaptureStdout();
    start();
    ::testing::internal::GetCapturedStdout();
  }
  EXPECT_FALSE(migrator_->hasMigrated());
  EXPECT_TRUE(defaults_->boolForKey(QLatin1String(kDefaultsDone)));
  EXPECT_EQ(defaults_->stringForKey(QStringLiteral("Theme")), QStringLiteral("Blue"));
  // The failed step leaves nothing at the destination, so the next start does not mistake a
  // partial folder for a finished one.
  EXPECT_FALSE(ItemMover::exists(test::pathOf(URLProvider::quilletStorageURL())));

  // Stands for a choice made between the two starts. Copying the preferences a second time would
  // put Blue back.
  defaults_->setString(QStringLiteral("Theme"), QStringLiteral("Chosen since"));
  start();
  EXPECT_TRUE(migrator_->hasMigrated());
  EXPECT_EQ(defaults_->stringForKey(QStringLiteral("Theme")), QStringLiteral("Chosen since"));
  EXPECT_EQ(test::readFile(test::pathOf(URLProvider::quilletStorageURL()) + QStringLiteral("/gedit/gedit.rtfd")),
            "{\\rtf app");
}

}  // namespace
}  // namespace quillet
