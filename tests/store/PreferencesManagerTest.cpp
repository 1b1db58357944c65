/*
 * Checks preferences that are held in memory, stored in a defaults file and announced by
 * notifications. Building the manager loads the stored values through its setters, so one load
 * both writes the file and posts notifications. The tests prepare a file, open a UserDefaults on
 * it as a new launch would, build the manager and then compare three things: the getters, the file
 * on the disk and the recorded notifications. Values of the wrong kind, empty names and the
 * preferred mode of single applications have tests of their own.
 */
#include "store/PreferencesManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using Keys = PreferencesManager::DefaultsKeys;

// Serves both as the names the observer listens for and as the expected result of one load. Whole
// lists are compared, so the order here is the order in which loading has to post them.
const QStringList kAllNotifications{"AttachedChanged", "VapelmodeChanged", "DefaultThemeChanged", "DefaultFontChanged",
                                    "DefaultFontSizeChanged"};

class PreferencesManagerTest : public ::testing::Test {
 protected:
  // The file name has to match the domain and folder that defaults() passes on, otherwise the
  // tests would look at a file the manager does not use.
  QString domainFile() const { return dir_.path() + QStringLiteral("/com.quilletapp.Quillet.plist"); }
  // The defaults file as another launch would find it.
  void store(const QVariantMap& values) { ASSERT_TRUE(PropertyList::writeDictionary(domainFile(), values)); }
  // A missing or unreadable file becomes an empty map, so a check on a value fails in the ordinary
  // way.
  QVariantMap onDisk() const { return PropertyList::readDictionary(domainFile()).value_or(QVariantMap()); }
  // A new object on the same folder stands for another launch: it shares no memory with an earlier
  // one, and the two meet only in the file.
  std::unique_ptr<UserDefaults> defaults() const {
    return std::make_unique<UserDefaults>(QStringLiteral("com.quilletapp.Quillet"), dir_.path());
  }

  QTemporaryDir dir_;
  NotificationCenter center_;
  // Built from the center and the list of names, so it is declared after the center and destroyed
  // before it.
  test::RecordingObserver observer_{center_, kAllNotifications};
};

TEST_F(PreferencesManagerTest, FirstLaunchStoresTheRegisteredValues) {
  // The defaults are handed over by reference and declared first, so they outlive the manager.
  auto d = defaults();
  PreferencesManager prefs(*d, center_);
  EXPECT_EQ(prefs.windowSize(), QSizeF(250, 250));
  EXPECT_FALSE(prefs.shouldShowIfHasNote());
  EXPECT_TRUE(prefs.attached());
  EXPECT_FALSE(prefs.vapelMode());
  EXPECT_EQ(prefs.defaultThemeName(), QStringLiteral("Purple"));
  EXPECT_EQ(prefs.defaultFontName(), QStringLiteral("Helvetica"));
  EXPECT_EQ(prefs.defaultFontSize(), 14.0);
  EXPECT_FALSE(prefs.debugMode());
  ASSERT_TRUE(prefs.prefferedModes());
  EXPECT_TRUE(prefs.prefferedModes()->empty());
  EXPECT_FALSE(prefs.hasBeenLaunched());
  EXPECT_EQ(observer_.names(), kAllNotifications);

  const QVariantMap expected{{"ShowIfHasNote", false},       {"Attached", true},
                             {"Vapelmode", false},           {"DebugMode", false},
                             {"DefaultThemeName", "Purple"}, {"DefaultFontName", "Helvetica"},
                             {"DefaultFontSize", 14.0}};
  const QVariantMap stored = onDisk();
  // Comparing the keys also shows what a first launch leaves out: the window size, the preferred
  // modes and the launch mark have values to read but no entry in the file. A QVariantMap sorts
  // its keys, so the order written above does not matter.
  EXPECT_EQ(stored.keys(), expected.keys());
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    EXPECT_EQ(stored.value(it.key()), it.value());
    // Variants of different numeric types can compare equal, so the type is checked as well: 14.0
    // has to come back as a double and not as the integer 14.
    EXPECT_EQ(stored.value(it.key()).typeId(), it.value().typeId());
  }
}

// Loading goes through the setters: the same five notifications even when nothing differs.
TEST_F(PreferencesManagerTest, LoadingReadsStoredValuesAndAlwaysPostsFive) {
  // The kinds are mixed on purpose: the text YES and the integer 1 both have to read as true, next
  // to real Booleans.
  store({{"ShowIfHasNote", QStringLiteral("YES")},
         {"Attached", false},
         {"Vapelmode", qlonglong(1)},
         {"DebugMode", true},
         {"DefaultThemeName", QStringLiteral("Pink")},
         {"DefaultFontName", QStringLiteral("Georgia")},
         {"DefaultFontSize", 18.5}});
  auto d = defaults();
  PreferencesManager prefs(*d, center_);
  EXPECT_TRUE(prefs.shouldShowIfHasNote());
  EXPECT_FALSE(prefs.attached());
  EXPECT_TRUE(prefs.vapelMode());
  EXPECT_TRUE(prefs.debugMode());
  EXPECT_EQ(prefs.defaultThemeName(), QStringLiteral("Pink"));
  EXPECT_EQ(prefs.defaultFontName(), QStringLiteral("Georgia"));
  EXPECT_EQ(prefs.defaultFontSize(), 18.5);
  EXPECT_EQ(observer_.names(), kAllNotifications);
  EXPECT_EQ(onDisk().value("Vapelmode").typeId(), QMetaType::Bool);  // written back as a Boolean

  observer_.clear();
  prefs.loadPreferences();
  EXPECT_EQ(observer_.names(), kAllNotifications);
}

TEST_F(PreferencesManagerTest, EachSetterStoresSynchronisesAndPostsItsNotification) {
  auto d = defaults();
  PreferencesManager prefs(*d, center_);
  // Each value differs from the registered one, for example 20.0 against 14.0 and Green against
  // Purple. A setter that stored nothing would leave the old value in the file and fail its row.
  const struct {
    const char* key;
    void (*set)(PreferencesManager&);
    QVariant stored;
    const char* posted;  // nullptr: nothing
  } rows[] = {
      {"ShowIfHasNote", [](PreferencesManager& p) { p.setShouldShowIfHasNote(true); }, true, nullptr},
      {"Attached", [](PreferencesManager& p) { p.setAttached(false); }, false, "AttachedChanged"},
      {"Vapelmode", [](PreferencesManager& p) { p.setVapelMode(true); }, true, "VapelmodeChanged"},
      {"DefaultThemeName", [](PreferencesManager& p) { p.setDefaultThemeName(QStringLiteral("Green")); },
       QStringLiteral("Green"), "DefaultThemeChanged"},
      {"DefaultFontName", [](PreferencesManager& p) { p.setDefaultFontName(QStringLiteral("Georgia")); },
       QStringLiteral("Georgia"), "DefaultFontChanged"},
      {"DefaultFontSize", [](PreferencesManager& p) { p.setDefaultFontSize(20.0); }, 20.0, "DefaultFontSizeChanged"},
      {"DebugMode", [](PreferencesManager& p) { p.setDebugMode(true); }, true, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    // Forgets the notifications from loading and from the rows before, so that exactly those of
    // this setter are compared.
    observer_.clear();
    row.set(prefs);
    EXPECT_EQ(onDisk().value(row.key), row.stored);  // on disk at once
    EXPECT_EQ(onDisk().value(row.key).typeId(), row.stored.typeId());
    EXPECT_EQ(observer_.names(), row.posted ? QStringList{row.posted} : QStringList());
  }
  observer_.clear();
  prefs.setHasBeenLaunched(false);  // marks it whatever it is given
  EXPECT_TRUE(prefs.hasBeenLaunched());
  EXPECT_EQ(onDisk().value("HasBeenLaunched"), true);
  EXPECT_TRUE(observer_.names().isEmpty());
}

TEST_F(PreferencesManagerTest, AnEmptyThemeNameIsKeptInMemoryOnly) {
  auto d = defaults();
  PreferencesManager prefs(*d, center_);
  prefs.setDefaultThemeName(QStringLiteral("Blue"));
  observer_.clear();
  // The getter returns the empty name at once, but it is neither stored nor announced, so the file
  // keeps Blue.
  prefs.setDefaultThemeName(QString());
  EXPECT_TRUE(prefs.defaultThemeName().isEmpty());
  EXPECT_EQ(onDisk().value("DefaultThemeName"), QStringLiteral("Blue"));
  EXPECT_TRUE(observer_.names().isEmpty());

  store({{"DefaultThemeName", QString(QLatin1String(""))}});  // an empty name stored by hand
  auto again = defaults();
  // Cleared before the manager is built, because it is the constructor that loads and posts.
  observer_.clear();
  PreferencesManager reloaded(*again, center_);
  EXPECT_TRUE(reloaded.defaultThemeName().isEmpty());
  // Loading goes through the same setter, so an empty name from the file is not announced either.
  EXPECT_FALSE(observer_.names().contains("DefaultThemeChanged"));
}

TEST_F(PreferencesManagerTest, PreferredModes) {
  {
    auto d = defaults();
    PreferencesManager prefs(*d, center_);
    EXPECT_TRUE(prefs.isDocModePreferred(QStringLiteral("org.gnome.gedit")));
    // False is stored as App and true as Doc, under the identifier of the application. The map
    // read back at the end of this block shows both.
    prefs.savePrefferedMode(false, QStringLiteral("org.gnome.gedit"));
    EXPECT_FALSE(prefs.isDocModePreferred(QStringLiteral("org.gnome.gedit")));
    // There is no entry for this identifier yet, and without one the document mode applies.
    EXPECT_TRUE(prefs.isDocModePreferred(QStringLiteral("org.gnome.Nautilus")));
    prefs.savePrefferedMode(true, QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(onDisk().value("PrefferedModes").toMap(),
              (QVariantMap{{"org.gnome.gedit", "App"}, {"org.gnome.Nautilus", "Doc"}}));
  }
  auto d = defaults();
  // The first manager and its defaults are gone by now, so this one can know the App entry from
  // the file alone.
  PreferencesManager restarted(*d, center_);
  EXPECT_FALSE(restarted.isDocModePreferred(QStringLiteral("org.gnome.gedit")));

  // Only exactly "App" means application mode.
  store({{"PrefferedModes", QVariantMap{{"a", "app"}, {"b", "Doc"}, {"c", "Other"}, {"d", "App"}}}});
  auto stored = defaults();
  PreferencesManager prefs(*stored, center_);
  // Another spelling or an unknown word falls back to the document mode, just like an identifier
  // without an entry.
  for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(prefs.isDocModePreferred(QLatin1String(id))) << id;
  EXPECT_FALSE(prefs.isDocModePreferred(QStringLiteral("d")));
}

TEST_F(PreferencesManagerTest, PreferredModesThatAreNotAllStringsReadAsNone) {
  // One value that is not a string discards the whole map, so the valid App entry beside it is
  // lost as well and gedit counts as document mode again. The other two rows are no maps at all.
  const QVariant rows[] = {QVariantMap{{"org.gnome.gedit", "App"}, {"org.gnome.Nautilus", qlonglong(1)}},
                           QStringLiteral("App"), QVariantList{QStringLiteral("App")}};
  for (const QVariant& modes : rows) {
    SCOPED_TRACE(modes.typeName());
    store({{"PrefferedModes", modes}});
    auto d = defaults();
    // The capture starts before the manager is built, since the message is logged while the
    // constructor loads.
    test::LogCapture log;
    PreferencesManager prefs(*d, center_);
    ASSERT_TRUE(prefs.prefferedModes());
    EXPECT_TRUE(prefs.prefferedModes()->empty());
    EXPECT_TRUE(prefs.isDocModePreferred(QStringLiteral("org.gnome.gedit")));
    EXPECT_TRUE(log.contains("PrefferedModes"));
    prefs.savePrefferedMode(false, QStringLiteral("org.kde.okular"));
    // Saving starts from the empty map and replaces the stored value: in the first row the old
    // gedit entry is gone and the new one stands alone.
    EXPECT_EQ(onDisk().value("PrefferedModes").toMap(), (QVariantMap{{"org.kde.okular", "App"}}));
  }
}

// Values of the wrong kind (edited by hand, written by something else) are logged, and the
// value in force stays.
TEST_F(PreferencesManagerTest, WrongTypedValuesKeepTheValueInForce) {
  // None of these can be read as the kind its key needs: bytes and a list for a Boolean, a number
  // and a map for a name, a word for a size.
  store({{"Attached", QByteArray("yes")},
         {"Vapelmode", QVariantList{true}},
         {"DefaultThemeName", qlonglong(3)},
         {"DefaultFontName", QVariantMap{}},
         {"DefaultFontSize", QStringLiteral("large")}});
  auto d = defaults();
  test::LogCapture log;
  PreferencesManager prefs(*d, center_);
  EXPECT_TRUE(prefs.attached());
  EXPECT_FALSE(prefs.vapelMode());
  EXPECT_EQ(prefs.defaultThemeName(), QStringLiteral("Purple"));
  EXPECT_EQ(prefs.defaultFontName(), QStringLiteral("Helvetica"));
  EXPECT_EQ(prefs.defaultFontSize(), 14.0);
  for (const char* key : {"Attached", "Vapelmode", "DefaultThemeName", "DefaultFontName", "DefaultFontSize"}) {
    EXPECT_TRUE(log.contains(std::string("\"") + key + "\"")) << key;
  }
  // Loading writes the value in force back to the file, so the unusable bytes are replaced by the
  // Boolean.
  EXPECT_EQ(onDisk().value("Attached"), true);

  // Zero, a negative number and NaN are numbers but no font sizes, and a Boolean is not taken for
  // the size 1. Each of them leaves the registered 14.0 in force.
  for (const QVariant& size : {QVariant(0.0), QVariant(-3.0), QVariant(qQNaN()), QVariant(true)}) {
    SCOPED_TRACE(size.toString().toStdString());
    store({{"DefaultFontSize", size}});
    auto again = defaults();
    PreferencesManager reloaded(*again, center_);
    EXPECT_EQ(reloaded.defaultFontSize(), 14.0);
  }
}

TEST_F(PreferencesManagerTest, TheSharedInstanceUsesTheStandardDefaults) {
  PreferencesManager& shared = PreferencesManager::shared();
  EXPECT_EQ(&PreferencesManager::shared(), &shared);
  EXPECT_EQ(&shared.defaults(), &UserDefaults::standard());
  // Read straight from the file of the standard defaults, which shows that the shared instance
  // stored its values there and not in a domain of its own.
  EXPECT_EQ(PropertyList::readDictionary(UserDefaults::standard().filePath())->value("DefaultThemeName"),
            QStringLiteral("Purple"));
}

}  // namespace
}  // namespace quillet
