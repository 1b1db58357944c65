/*
 * Tests where URLProvider places the app's files: the fixed layout below the storage folder, the
 * way XDG_DATA_HOME and HOME decide where that folder is, tilde expansion, and the web pages.
 * ScopedEnv changes a variable for one scope and puts it back, so rows and tests do not affect
 * each other. The locations are computed anew on each call, which is why a changed environment
 * takes effect at once.
 */
#include "store/URLProvider.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  // Whether the variable was set is remembered apart from its value, since qgetenv returns an
  // empty array both for an unset variable and for an empty one. Only the pointer to the name is
  // kept, so the name must outlive the object; the tests pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again. Writing back an empty value would leave it
    // set, which code may treat differently.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(URLProvider, LocationsInTheStorageFolder) {
  const QString storage = test::dataDir() + QStringLiteral("/com.quilletapp.Quillet");
  const QString home = test::homeDir();
  const QString older = home + QStringLiteral("/Library/Application Support/com.quilletapp.Quillet-Torvan");
  const QString olderBrowser = home + QStringLiteral("/Library/Application Support/com.quilletapp.Quillet-Browser");
  // The Quillets and Notes folders end in a slash and the other paths do not. The comparison is
  // exact, so the slash is part of what callers can rely on.
  const struct {
    const char* label;
    QUrl (*location)();
    QString path;
  } rows[] = {
      {"storage", &URLProvider::appStorageURL, storage},
      {"quillets", &URLProvider::quilletStorageURL, storage + QStringLiteral("/Quillets/")},
      {"notes", &URLProvider::noteStorageURL, storage + QStringLiteral("/Notes/")},
      {"scripts", &URLProvider::scriptInstallURL, storage + QStringLiteral("/RetrievalScripts")},
      {"database", &URLProvider::databaseFileURL, storage + QStringLiteral("/default.sqlite")},
      {"older", &URLProvider::oldQLAppStorageURL, older},
      {"older quillets", &URLProvider::oldQuilletStorageURL, older + QStringLiteral("/Quillets/")},
      {"older database", &URLProvider::oldQLDatabaseFileURL, older + QStringLiteral("/default.sqlite")},
      {"older browser", &URLProvider::oldQLBStorageURL, olderBrowser},
      {"older notes", &URLProvider::oldNoteStorageURL, olderBrowser + QStringLiteral("/Notes/")},
      {"older browser database", &URLProvider::oldQLBDatabaseFileURL, olderBrowser + QStringLiteral("/default.sqlite")},
      {"shipped scripts", &URLProvider::bundledScriptsURL, QStringLiteral(QUILLET_SOURCE_RESOURCES "/scripts")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const QUrl url = row.location();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), row.path);
    EXPECT_TRUE(QDir::isAbsolutePath(url.toLocalFile()));
    EXPECT_FALSE(url.toLocalFile().contains(QLatin1Char('~')));
    EXPECT_EQ(row.location(), url);  // recomputed, equal
  }
  // Nothing asked for a location creates it.
  EXPECT_FALSE(QFileInfo::exists(storage));
  // The older locations are only computed as well: asking for them must not leave an empty Library
  // folder in the user's home.
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Library")));
}

TEST(URLProvider, TheDataFolderFollowsXdgRules) {
  const QString home = test::homeDir();
  // An unset or relative value falls back to .local/share in the home folder. A leading tilde is
  // expanded first, so "~/data" counts as absolute and is used.
  const struct {
    const char* label;
    const char* value;  // nullptr: unset
    QString storage;
  } rows[] = {
      {"unset", nullptr, home + QStringLiteral("/.local/share/com.quilletapp.Quillet")},
      {"relative, so ignored", "relative/data", home + QStringLiteral("/.local/share/com.quilletapp.Quillet")},
      {"with a tilde", "~/data", home + QStringLiteral("/data/com.quilletapp.Quillet")},
      {"absolute with spaces", "/tmp/my data", QStringLiteral("/tmp/my data/com.quilletapp.Quillet")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Lives for one pass of the loop, so the variable is back at its earlier value before the next
    // row starts.
    ScopedEnv env("XDG_DATA_HOME", row.value);
    EXPECT_EQ(URLProvider::appStorageURL().toLocalFile(), row.storage);
  }
}

// Without HOME the storage folder is in the home folder the password database names, never
// under "/"; without any home folder there is no storage folder at all.
TEST(URLProvider, WithoutHomeTheStorageFolderIsInTheUsersHomeFolder) {
  // With this variable unset the storage folder depends on the home folder alone, which is what
  // the test varies.
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  const QString home = HomeFolder::fromPasswordDatabase();
  if (home.isEmpty()) GTEST_SKIP() << "this user has no home in the password database";
  // The cast gives both elements the type const char*; a bare nullptr beside a string literal
  // would leave the list without a common type. A null value unsets HOME, while "" sets it to an
  // empty text, and both must lead to the same folder.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value ? "empty" : "unset");
    ScopedEnv env("HOME", value);
    EXPECT_EQ(URLProvider::appStorageURL().toLocalFile(), home + QStringLiteral("/.local/share/com.quilletapp.Quillet"));
    EXPECT_EQ(URLProvider::expandTilde(QStringLiteral("~/Library")), home + QStringLiteral("/Library"));
  }
}

TEST(URLProvider, ExpandTildeOnlyForTheUsersOwnHome) {
  const QString home = test::homeDir();
  // A tilde is replaced only when it stands alone or directly before a slash at the start.
  // "~ann/x" names another user's home and stays as it is, as does a tilde further inside a path.
  const struct {
    QString in;
    QString out;
  } rows[] = {
      {QStringLiteral("~"), home},
      {QStringLiteral("~/Library"), home + QStringLiteral("/Library")},
      {QStringLiteral("/abs/~/x"), QStringLiteral("/abs/~/x")},
      {QStringLiteral("~ann/x"), QStringLiteral("~ann/x")},
      {QString(), QString()},
  };
  for (const auto& row : rows) EXPECT_EQ(URLProvider::expandTilde(row.in), row.out) << row.in.toStdString();
}

TEST(URLProvider, WebPages) {
  EXPECT_EQ(URLProvider::supportURL().scheme(), QStringLiteral("http"));
  EXPECT_EQ(URLProvider::supportURL().path(), QStringLiteral("/support"));
  EXPECT_EQ(URLProvider::rateUsURL().scheme(), QStringLiteral("http"));
  EXPECT_EQ(URLProvider::facebookURL().scheme(), QStringLiteral("https"));
  EXPECT_EQ(URLProvider::twitterURL().scheme(), QStringLiteral("https"));
  // The host is only required to be present, so a page can move to another host without breaking
  // this test.
  for (const QUrl& url :
       {URLProvider::supportURL(), URLProvider::rateUsURL(), URLProvider::facebookURL(), URLProvider::twitterURL()}) {
    EXPECT_TRUE(url.isValid() && !url.host().isEmpty()) << url.toString().toStdString();
  }
}

}  // namespace
}  // namespace quillet
