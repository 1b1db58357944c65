/*
 * Checks the one-time copy of an older preferences domain over the application's own. The tests
 * write a property list into the fixture's configuration folder, run the migrator on the fixture's
 * defaults, and compare all stored values before and after.
 */
#include "store/DefaultsMigrator.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "store/MigrationFixtures.h"

namespace quillet {
namespace {

using DefaultsMigratorTest = test::MigrationTest;

constexpr const char* kFlag = DefaultsMigrator::DefaultsKeys::hasMigratedTorvanDefaults;

TEST_F(DefaultsMigratorTest, TheOlderDomainReplacesTheApplicationsOwnAsAWhole) {
  // This key is absent from the older domain, so it shows whether the copy replaces the stored
  // values or merges into them.
  defaults_->setString(QStringLiteral("onlyHere"), QStringLiteral("gone after the copy"));
  defaults_->setBool(QStringLiteral("HasBeenLaunched"), false);
  ASSERT_TRUE(defaults_->synchronize());
  const QVariantMap older{{QStringLiteral("HasBeenLaunched"), true},
                          {QStringLiteral("DefaultFontSize"), 14.5},
                          {QStringLiteral("Theme"), QStringLiteral("Yellow")}};
  ASSERT_TRUE(PropertyList::writeDictionary(configFolder_ + QStringLiteral("/com.quilletapp.Quillet-Torvan.plist"), older));

  DefaultsMigrator migrator(*defaults_);
  // Constructing the migrator alone copies nothing; the replacement happens in the call below.
  EXPECT_EQ(defaults_->persistentValues().value(QStringLiteral("onlyHere")), QStringLiteral("gone after the copy"));
  EXPECT_TRUE(migrator.migrateTorvanDefaults());
  // The result is the three older values plus the flag, so HasBeenLaunched turns from false to
  // true and onlyHere is gone.
  QVariantMap expected = older;
  expected.insert(QLatin1String(kFlag), true);
  EXPECT_EQ(defaults_->persistentValues(), expected);
  ASSERT_TRUE(defaults_->synchronize());
  // Read back from the folder after synchronizing, to show that the replacement reached storage
  // and not just memory.
  EXPECT_EQ(UserDefaults::persistentDomain(QLatin1String(UserDefaults::kStandardDomain), configFolder_), expected);
}

TEST_F(DefaultsMigratorTest, AMissingOrUnreadableOlderDomainChangesNothing) {
  defaults_->setString(QStringLiteral("kept"), QStringLiteral("yes"));
  const QVariantMap before = defaults_->persistentValues();
  DefaultsMigrator migrator(*defaults_);
  EXPECT_FALSE(migrator.migrateTorvanDefaults());
  // The list breaks off inside a key, so it exists but cannot be parsed. Unlike the missing file
  // before it, this must leave a log entry.
  test::writeFile(configFolder_ + QStringLiteral("/com.quilletapp.Quillet-Torvan.plist"), "<plist><dict><key>");
  test::LogCapture log;
  EXPECT_FALSE(migrator.migrateTorvanDefaults());
  EXPECT_TRUE(log.contains("Quillet-Torvan"));
  EXPECT_EQ(defaults_->persistentValues(), before);
  // Registered, not stored: the flag reads false.
  EXPECT_FALSE(defaults_->boolForKey(QLatin1String(kFlag)));
  EXPECT_FALSE(defaults_->persistentValues().contains(QLatin1String(kFlag)));
}

}  // namespace
}  // namespace quillet
