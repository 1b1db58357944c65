/*
 * Checks that the home folder is taken from HOME when that is an absolute path, and otherwise from
 * the user's entry in the password database. resolve() is tested with made-up values, then path()
 * and exportToEnvironment() with the real environment.
 */
#include "platform/foundation/HomeFolder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(HomeFolderTest, HomeComesFromTheVariableElseFromThePasswordDatabase) {
  const auto database = [] { return QStringLiteral("/home/ann"); };
  const auto noEntry = [] { return QString(); };
  // A relative path is rejected from either source, and an empty result means no home was found.
  // The trailing slash of /srv/ann/ is dropped.
  const struct {
    const char* label;
    QByteArray home;
    std::function<QString()> lookup;
    QString expected;
  } rows[] = {
      {"set", "/srv/ann/", database, QStringLiteral("/srv/ann")},
      {"unset", QByteArray(), database, QStringLiteral("/home/ann")},
      {"empty", "", database, QStringLiteral("/home/ann")},
      {"relative", "ann", database, QStringLiteral("/home/ann")},
      {"none anywhere", QByteArray(), noEntry, QString()},
      {"a relative entry", QByteArray(), [] { return QStringLiteral("home/ann"); }, QString()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(HomeFolder::resolve(row.home, row.lookup), row.expected);
  }
}

TEST(HomeFolderTest, WithoutHomeTheUsersEntryIsUsedAndExported) {
  const passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') GTEST_SKIP() << "this user has no home in the password database";
  const QByteArray saved = qgetenv("HOME");
  qunsetenv("HOME");
  EXPECT_EQ(HomeFolder::path(), QString::fromLocal8Bit(entry->pw_dir));
  EXPECT_TRUE(HomeFolder::exportToEnvironment());
  EXPECT_EQ(qgetenv("HOME"), QByteArray(entry->pw_dir));
  // With HOME back in place, the export below must succeed and leave the value alone.
  qputenv("HOME", saved);
  EXPECT_TRUE(HomeFolder::exportToEnvironment());
  EXPECT_EQ(qgetenv("HOME"), saved);
}

}  // namespace
}  // namespace quillet
