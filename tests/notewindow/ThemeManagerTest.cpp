/*
 * Exercises how a ThemeManager chooses, records and announces themes, using a real notification
 * center, stored preferences and a property list that maps application ids to theme names. A test
 * changes the fixture's context and posts "ContextChanged"; the manager fetches that context
 * through its provider, looks up a theme name and may post "ThemeChanged". Results are read back
 * through currentTheme(), themeNameFor() and a recorder on the same center. The stored list
 * outlives a single manager, so the fixture removes it before each test.
 */
#include "notewindow/ThemeManager.h"

#include <QFile>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "store/PreferencesManager.h"
#include "support/TestSupport.h"

namespace quillet::test {
namespace {

class ThemeManagerTest : public ::testing::Test {
 protected:
  ThemeManagerTest() {
    preferences.setDefaultThemeName(QStringLiteral("Purple"));
    // Each test starts from the shipped (empty) list.
    if (auto copy = Plist::named(QStringLiteral("ThemeMappings"))) QFile::remove(*copy->destinationPath());
  }

  // An ASSERT that fails here only leaves this helper, and the test body runs on. A true result
  // from write() counts as the failure.
  void writeMapping(const QVariantMap& mapping) {
    const auto copy = Plist::named(QStringLiteral("ThemeMappings"));
    ASSERT_TRUE(copy);
    ASSERT_FALSE(copy->write(mapping));
  }

  // Sets the context the managers read and announces it as the context observer does.
  void contextChanged(const QString& appID, const QString& docID = {}) {
    // The context has to be set before the post: the manager asks its provider for it while the
    // notification is delivered, and the tests check the theme as soon as post() returns.
    context = NoteContext{appID, docID};
    center.post(QStringLiteral("ContextChanged"));
  }

  // Managers are held by pointer, so a reference returned earlier stays valid when the vector
  // grows. They live until the fixture is destroyed, not just to the end of the block that made
  // them.
  ThemeManager& make(const QString& mappingName = QStringLiteral("ThemeMappings")) {
    managers.push_back(std::make_unique<ThemeManager>(preferences, center, mappingName));
    managers.back()->setContextProvider([this] { return context; });
    return *managers.back();
  }

  // Declaration order matters: preferences is built from defaults and center, and managers comes
  // last so that it is destroyed first, while the objects its managers were given still exist.
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("test.themes"), configDir()};
  PreferencesManager preferences{defaults, center};
  NoteContext context;
  std::vector<std::unique_ptr<ThemeManager>> managers;
};

TEST_F(ThemeManagerTest, FollowsTheApplicationInFront) {
  // One entry of each kind: a theme that exists, a name no theme has, and a value that is not a
  // string.
  writeMapping({{QStringLiteral("com.example.pink"), QStringLiteral("Pink")},
                {QStringLiteral("com.example.odd"), QStringLiteral("Tartan")},
                {QStringLiteral("com.example.number"), 7}});
  ThemeManager& themes = make();
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Purple")) << "the default theme until a context comes";
  RecordingObserver posted(center, {QStringLiteral("ThemeChanged")});

  contextChanged(QStringLiteral("com.example.pink"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Pink"));
  contextChanged(QStringLiteral("com.example.pink"), QStringLiteral("/doc.txt"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Pink"));
  EXPECT_EQ(posted.names().size(), 2) << "every change posts, also to the same theme";

  contextChanged(QStringLiteral("com.example.odd"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Pink")) << "an unknown name keeps the theme";
  EXPECT_EQ(posted.names().size(), 2) << "and posts nothing";

  contextChanged(QStringLiteral("com.example.number"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Purple")) << "a number is no entry";
  contextChanged(QString());
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Purple"));
  // Two posts from before plus one each for the number and the empty application id. The last one
  // counts although Purple was already current.
  EXPECT_EQ(posted.names().size(), 4);

  // The default theme changes nothing until the next context change.
  preferences.setDefaultThemeName(QStringLiteral("Green"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Purple"));
  // This application has no entry, so the default is looked up afresh at the change and Green is
  // found.
  contextChanged(QStringLiteral("com.example.other"));
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Green"));
}

TEST_F(ThemeManagerTest, RecordedNamesSurviveARestart) {
  {
    ThemeManager& themes = make();
    EXPECT_EQ(themes.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("Purple"));
    RecordingObserver posted(center, {QStringLiteral("ThemeChanged")});
    themes.setTheme(QStringLiteral("Blue"), QStringLiteral("com.example.a"));
    // setTheme() records a name for an application without touching the current theme, so nothing
    // is announced.
    EXPECT_TRUE(posted.names().isEmpty());
    EXPECT_EQ(themes.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("Blue"));
  }
  // The second manager was never told about Blue; it has to find the name through the list that
  // both were opened on.
  ThemeManager& again = make();
  EXPECT_EQ(again.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("Blue"));
}

TEST_F(ThemeManagerTest, UnreadableCopyIsReplacedAtTheNextRecord) {
  ThemeManager& themes = make();
  ASSERT_TRUE(themes.themeMapping());
  // Overwrites the stored copy with text that does not parse. Lookups then fall back to the
  // default name, and the next setTheme() has to leave a readable list behind.
  writeFile(*themes.themeMapping()->destinationPath(), "not a property list");
  EXPECT_EQ(themes.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("Purple"));
  themes.setTheme(QStringLiteral("White"), QStringLiteral("com.example.a"));
  EXPECT_EQ(themes.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("White"));
}

TEST_F(ThemeManagerTest, WithoutAMappingEverythingIsTheDefault) {
  preferences.setDefaultThemeName(QStringLiteral("No such theme"));
  ThemeManager& themes = make(QStringLiteral("NoSuchList"));
  EXPECT_FALSE(themes.themeMapping());
  EXPECT_EQ(themes.currentTheme().name, QStringLiteral("Purple"));
  themes.setTheme(QStringLiteral("Blue"), QStringLiteral("com.example.a"));
  // With no list there is nowhere to keep Blue. themeNameFor() hands back the preferred default as
  // it is written, even if no theme has that name, while currentTheme() still gives a real theme.
  EXPECT_EQ(themes.themeNameFor(QStringLiteral("com.example.a")), QStringLiteral("No such theme"));
  RecordingObserver posted(center, {QStringLiteral("ThemeChanged")});
  contextChanged(QStringLiteral("com.example.a"));
  EXPECT_TRUE(posted.names().isEmpty());
}

}  // namespace
}  // namespace quillet::test
