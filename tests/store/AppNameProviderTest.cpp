/*
 * Checks how a bundle id becomes a display name that can serve as one folder name, and how it
 * becomes an icon. Both lookups go through the shared application registry, which the fixture
 * replaces, so each test creates it before asking.
 */
#include "store/AppNameProvider.h"

#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "store/AppIconProvider.h"

namespace quillet {
namespace {

// Unusable names fall through to the next choice: ".." is refused, so org.example.Dots gives its
// last component "Dots". Slashes are replaced instead, so "../../etc" becomes "..-..-etc". An id
// ending in a dot has no last component and is kept whole, and when nothing usable is left the
// result is "-".
TEST(AppNameProvider, InstalledNameElseTheLastComponentAlwaysOneFolder) {
  test::FixtureApplications apps;
  const struct {
    QString bundleID;
    const char* expected;
  } cases[] = {
      {QStringLiteral("com.apple.Safari"), "Safari"},
      {QStringLiteral("org.example.Writer"), "Writer"},       // not installed
      {QStringLiteral("nodot"), "nodot"},
      {QStringLiteral("org.example.Nameless"), "Nameless"},   // installed without a name
      {QStringLiteral("org.example.Dots"), "Dots"},           // named ".."
      {QStringLiteral("org.example.Slashes"), "..-..-etc"},   // named "../../etc"
      {QStringLiteral("com.example."), "com.example."},
      {QStringLiteral(".."), "-"},
      {QString(), "-"},
      {QStringLiteral("a/b"), "a-b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppNameProvider::displayNameForBundleID(c.bundleID), QString::fromUtf8(c.expected)) << c.bundleID.toStdString();
  }
  EXPECT_EQ(AppNameProvider::folderSafeName(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}, {}), QStringLiteral("a-b"));
  // The candidates are tried in order: "." is refused twice, then "x." is accepted.
  EXPECT_EQ(AppNameProvider::folderSafeName(QStringLiteral("."), QStringLiteral("."), QStringLiteral("x.")), QStringLiteral("x."));
}

TEST(AppNameProvider, FollowsInstallationWithoutCaching) {
  test::FixtureApplications apps;
  const QString id = QStringLiteral("org.example.Writer");
  EXPECT_EQ(AppNameProvider::displayNameForBundleID(id), QStringLiteral("Writer"));
  // Nothing is refreshed between this and the next lookup, so the new name must come from a fresh
  // read.
  apps.add(id, QStringLiteral("Name=Writer Pro"));
  EXPECT_EQ(AppNameProvider::displayNameForBundleID(id), QStringLiteral("Writer Pro"));
}

TEST(AppIconProvider, TheApplicationsIconElseTheGenericOne) {
  test::FixtureApplications apps;
  const QIcon safari = AppIconProvider::iconImagefor(QStringLiteral("com.apple.Safari"));
  EXPECT_FALSE(safari.isNull());
  for (const char* id : {"org.example.Nameless", "org.example.Missing", ""}) {
    const QIcon icon = AppIconProvider::iconImagefor(QString::fromUtf8(id));
    EXPECT_FALSE(icon.isNull()) << id;
    // Differing cache keys show that a generic icon was returned and not the one fetched before.
    EXPECT_NE(icon.cacheKey(), safari.cacheKey()) << id;
  }
}

}  // namespace
}  // namespace quillet
