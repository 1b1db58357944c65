#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

constexpr const char* kDomain = "com.quilletapp.Quillet";

class UserDefaultsTest : public ::testing::Test {
 protected:
  QString folder() const { return dir_.path(); }
  QString domainFile() const { return folder() + QStringLiteral("/") + kDomain + QStringLiteral(".plist"); }
  QStringList damagedCopies() const {
    return QDir(folder()).entryList({QString::fromLatin1(kDomain) + QStringLiteral(".plist.damaged-*")},
                                QDir::Files | QDir::System);
  }

  // Destroyed after the test body, so a UserDefaults made inside a test can still do its last save
  // into a folder that exists.
  QTemporaryDir dir_;
};

// Foundation's typed conversions, one stored value per row.
TEST_F(UserDefaultsTest, TypedGettersConvertLikeFoundation) {
  // A row gives the answer expected from each getter for one stored value. isString is separate
  // because numbers and booleans are not turned into text: for them stringForKey has no value.
  struct Row {
    const char* label;
    QVariant stored;
    bool asBool;
    qint64 asInteger;
    double asDouble;
    bool isString;
  };
  // Numbers are read from the start of a text: "14.5pt" gives 14.5 and, as an integer, 14, while
  // "-2.5e2" gives -250. Truth follows a rule of its own: "YES" and "T" are true though they count
  // as 0, and the text "0.5" is false though the real 0.5 is true. A real too large for an
  // integer, such as 1e300, stops at the largest qint64.
  const Row rows[] = {
      {"absent", QVariant(), false, 0, 0.0, false},
      {"true", true, true, 1, 1.0, false},
      {"false", false, false, 0, 0.0, false},
      {"zero", qlonglong(0), false, 0, 0.0, false},
      {"two", qlonglong(2), true, 2, 2.0, false},
      {"negative", qlonglong(-5), true, -5, -5.0, false},
      {"half", 0.5, true, 0, 0.5, false},
      {"huge real", 1e300, true, std::numeric_limits<qint64>::max(), 1e300, false},
      {"YES", QStringLiteral("YES"), true, 0, 0.0, true},
      {"yes", QStringLiteral("yes"), true, 0, 0.0, true},
      {"true text", QStringLiteral("true"), true, 0, 0.0, true},
      {"T", QStringLiteral("T"), true, 0, 0.0, true},
      {"padded number", QStringLiteral("  +007"), true, 7, 7.0, true},
      {"minus one", QStringLiteral("-1"), true, -1, -1.0, true},
      {"NO", QStringLiteral("NO"), false, 0, 0.0, true},
      {"false text", QStringLiteral("false"), false, 0, 0.0, true},
      {"zero text", QStringLiteral("0"), false, 0, 0.0, true},
      {"zero point five", QStringLiteral("0.5"), false, 0, 0.5, true},
      {"empty text", QString(QLatin1String("")), false, 0, 0.0, true},
      {"decimal text", QStringLiteral("14.5pt"), true, 14, 14.5, true},
      {"exponent text", QStringLiteral("-2.5e2"), true, -250, -250.0, true},
      {"words", QStringLiteral("Helvetica"), false, 0, 0.0, true},
      {"data", QByteArray("1"), false, 0, 0.0, false},
      {"dictionary", QVariantMap{{"a", 1}}, false, 0, 0.0, false},
      {"array", QVariantList{1}, false, 0, 0.0, false},
  };
  UserDefaults defaults(kDomain, folder());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // All rows reuse one key, so each value replaces the one before. The first row passes an
    // invalid QVariant, which must read like a key that was never set.
    defaults.setObject(QStringLiteral("k"), row.stored);
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("k")), row.asBool);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), row.asInteger);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("k")), row.asDouble);
    const auto text = defaults.stringForKey(QStringLiteral("k"));
    ASSERT_EQ(text.has_value(), row.isString);
    if (text) {
      EXPECT_EQ(*text, row.stored.toString());
    }
    // Only a byte array counts as data; text is not converted, just as the data "1" does not count
    // as a number.
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("k")).has_value(), row.stored.typeId() == QMetaType::QByteArray);
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("k")).has_value(),
              row.stored.typeId() == QMetaType::QVariantMap);
  }
}

TEST_F(UserDefaultsTest, RegisteredValuesAreFallbacksAndNeverWritten) {
  {
    UserDefaults defaults(kDomain, folder());
    defaults.registerDefaults({{"Attached", true}, {"DefaultFontSize", 14.0}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Attached")));
    defaults.setBool(QStringLiteral("Attached"), false);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Attached")));
    // Saves the false first, so that the later synchronize has to take an existing entry out of
    // the file and not merely leave one unwritten.
    ASSERT_TRUE(defaults.synchronize());
    defaults.removeObject(QStringLiteral("Attached"));
    // Removing the stored value uncovers the registered one again.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Attached")));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("DefaultFontSize")), 14.0);
    ASSERT_TRUE(defaults.synchronize());
  }
  const auto stored = PropertyList::readDictionary(domainFile());
  ASSERT_TRUE(stored);
  // The file exists but is empty: the removed key is gone and the registered values were not
  // written, not even the font size that was read.
  EXPECT_TRUE(stored->isEmpty()) << stored->keys().join(',').toStdString();
}

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesInTheDomainFile) {
  const QVariantMap values{{"bool", true},
                           {"double", 14.0},
                           {"integer", qlonglong(-3)},
                           {"string", QStringLiteral("Purple")},
                           {"data", QByteArray("\x00\x01", 2)},
                           {"dictionary", QVariantMap{{"org.gnome.gedit", QStringLiteral("App")}}}};
  {
    UserDefaults defaults(kDomain, folder());
    for (auto it = values.cbegin(); it != values.cend(); ++it) defaults.setObject(it.key(), it.value());
    // Saved and closed before the second object is made, which therefore can only know the values
    // from the file.
    ASSERT_TRUE(defaults.synchronize());
  }
  EXPECT_TRUE(test::readFile(domainFile()).startsWith("bplist00"));
  UserDefaults again(kDomain, folder());
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    const QVariant read = again.objectForKey(it.key());
    EXPECT_EQ(read, it.value());
    // The equality above is not enough, because QVariant compares numbers across types: a double
    // 14.0 equals an integer 14. Comparing the type ids catches a value that came back as another
    // kind.
    const bool sameKind = read.typeId() == it.value().typeId() ||
                          (read.typeId() == QMetaType::LongLong && it.value().typeId() == QMetaType::LongLong);
    EXPECT_TRUE(sameKind) << read.typeName();
  }
}

TEST_F(UserDefaultsTest, UnsavedChangesAreWrittenSoonAndAtDestruction) {
  {
    UserDefaults defaults(kDomain, folder());
    defaults.setString(QStringLiteral("soon"), QStringLiteral("a"));
    // One turn of the event loop is enough for the set to reach the file, without any call to
    // synchronize.
    QCoreApplication::processEvents();
    ASSERT_TRUE(PropertyList::readDictionary(domainFile()));
    EXPECT_EQ(PropertyList::readDictionary(domainFile())->value(QStringLiteral("soon")), QStringLiteral("a"));
    // No events run after this set, so only the destructor at the end of the block can save it.
    defaults.setString(QStringLiteral("late"), QStringLiteral("b"));
  }
  EXPECT_EQ(PropertyList::readDictionary(domainFile())->value(QStringLiteral("late")), QStringLiteral("b"));
}

// Two processes share the group's file: synchronize takes in the other's writes, keeps our own
// unsaved changes, and tells our observers about what changed.
TEST_F(UserDefaultsTest, SynchronizeMergesWhatAnotherProcessWrote) {
  UserDefaults ours(kDomain, folder());
  // Both objects are made before anything is written, so this one starts without "kept" and learns
  // of it at its first synchronize.
  UserDefaults theirs(kDomain, folder());
  ours.setString(QStringLiteral("kept"), QStringLiteral("ours"));
  ASSERT_TRUE(ours.synchronize());

  int urlsChanged = 0, keptChanged = 0;
  // The observers are added after "kept" was set and saved, so their counts cover only what
  // happens from here on.
  ours.observe(QStringLiteral("Finder Notes URLs"), [&] { ++urlsChanged; });
  ours.observe(QStringLiteral("kept"), [&] { ++keptChanged; });

  ASSERT_TRUE(theirs.synchronize());  // sees "kept"
  EXPECT_EQ(theirs.stringForKey(QStringLiteral("kept")), QStringLiteral("ours"));
  theirs.setObject(QStringLiteral("Finder Notes URLs"), QByteArray("archive"));
  ASSERT_TRUE(theirs.synchronize());

  // This change is made without knowing what the other object has just written. If synchronize
  // simply wrote out its own values, the other's entry would be lost; it has to merge the two.
  ours.setString(QStringLiteral("mine"), QStringLiteral("unsaved"));
  ASSERT_TRUE(ours.synchronize());
  EXPECT_EQ(ours.dataForKey(QStringLiteral("Finder Notes URLs")), QByteArray("archive"));
  // The key that came in from the file is announced once, and "kept", whose value is the same on
  // both sides, is not announced at all.
  EXPECT_EQ(urlsChanged, 1);
  EXPECT_EQ(keptChanged, 0);
  const auto file = PropertyList::readDictionary(domainFile());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->value(QStringLiteral("mine")), QStringLiteral("unsaved"));
  EXPECT_EQ(file->value(QStringLiteral("Finder Notes URLs")), QByteArray("archive"));
  EXPECT_EQ(file->value(QStringLiteral("kept")), QStringLiteral("ours"));
}

TEST_F(UserDefaultsTest, ObserversHearChangesOfTheirKeyOnly) {
  UserDefaults defaults(kDomain, folder());
  defaults.registerDefaults({{"Attached", true}});
  int calls = 0;
  const int token = defaults.observe(QStringLiteral("Attached"), [&] { ++calls; });
  defaults.setBool(QStringLiteral("Other"), true);
  EXPECT_EQ(calls, 0);
  // This does store a value where there was none, but what counts is what a reader gets, and that
  // was already true from the registered default.
  defaults.setBool(QStringLiteral("Attached"), true);  // what it already read: no change
  EXPECT_EQ(calls, 0);
  defaults.setBool(QStringLiteral("Attached"), false);
  EXPECT_EQ(calls, 1);
  // Removing is a change here because the value read goes from the stored false to the registered
  // true.
  defaults.removeObject(QStringLiteral("Attached"));  // back to the registered true
  EXPECT_EQ(calls, 2);
  defaults.removeObservation(token);
  // The value changes once more, but the count stays at 2 because the token's observer is gone.
  defaults.setBool(QStringLiteral("Attached"), false);
  EXPECT_EQ(calls, 2);
}

// A damaged file reads as an empty domain; it is moved aside whole, never written over.
TEST_F(UserDefaultsTest, ADamagedFileIsKeptAsideAndTheDomainStartsEmpty) {
  // A well-formed list whose top level is an array is as useless to a domain as broken bytes, so
  // it is treated as damaged too.
  const auto array = PropertyList::serialize(QVariantList{1, 2});
  const auto dict = PropertyList::serialize(QVariantMap{{"Attached", false}, {"DefaultThemeName", "Pink"}});
  const struct {
    const char* label;
    QByteArray bytes;
  } rows[] = {
      {"empty", QByteArray()},
      {"text", "this is not a property list"},
      {"array", *array},
      {"truncated", dict->left(dict->size() / 2)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Clears the copy set aside by the row before, so that the count of exactly one below holds
    // for each row.
    QDir(folder()).removeRecursively();
    test::writeFile(domainFile(), row.bytes);
    // Starts before the defaults object so that a message logged while it loads the file is
    // caught.
    test::LogCapture log;
    UserDefaults defaults(kDomain, folder());
    defaults.registerDefaults({{"Attached", true}});
    EXPECT_TRUE(defaults.persistentValues().isEmpty());
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Attached")));
    EXPECT_TRUE(log.contains("moved it to")) << (log.lines().empty() ? "" : log.lines().front());

    defaults.setString(QStringLiteral("DefaultThemeName"), QStringLiteral("Blue"));
    ASSERT_TRUE(defaults.synchronize());
    const QStringList aside = damagedCopies();
    ASSERT_EQ(aside.size(), 1);
    // The copy must match byte for byte, so nothing of the damaged file is lost, while the new
    // file below holds only what was set since.
    EXPECT_EQ(test::readFile(folder() + QLatin1Char('/') + aside.front()), row.bytes);
    EXPECT_EQ(PropertyList::readDictionary(domainFile())->value(QStringLiteral("DefaultThemeName")),
              QStringLiteral("Blue"));
  }
}

// A pipe or a link planted in the file's place is set aside at once, never read: a start must not
// wait on it while it holds the single-instance lock.
TEST_F(UserDefaultsTest, APipeOrLinkInTheFilesPlaceIsSetAsideUnread) {
  for (const char* kind : {"fifo", "link to /dev/zero"}) {
    SCOPED_TRACE(kind);
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    std::optional<test::PlantedFifo> fifo;
    if (QByteArray(kind) == "fifo") {
      fifo.emplace(domainFile());
      ASSERT_TRUE(fifo->isPlanted());
    } else {
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), domainFile()));
    }
    test::LogCapture log;
    UserDefaults defaults(kDomain, folder());
    EXPECT_TRUE(log.contains("not read") || log.contains("not followed")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(damagedCopies().size(), 1);
    defaults.setBool(QStringLiteral("Vapelmode"), true);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(PropertyList::readDictionary(domainFile())->value(QStringLiteral("Vapelmode")), true);
  }
}

// A file the system will not let us read may hold every setting: it stays where it is, is never
// written over while it cannot be read, and takes the changes made meanwhile once it can.
TEST_F(UserDefaultsTest, AnUnreadableFileIsLeftInPlaceAndNotWrittenOver) {
  const QByteArray before = *PropertyList::serialize(QVariantMap{{"DefaultThemeName", "Pink"}});
  test::writeFile(domainFile(), before);
  QFile::setPermissions(domainFile(), QFileDevice::Permissions());
  // Open to everyone, so that an ordinary user could move the file aside or replace it.
  QFile::setPermissions(folder(), QFileDevice::Permissions(0x7777));
  std::optional<test::AsOrdinaryUser> nobody;
  nobody.emplace();
  if (QFile file(domainFile()); file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "every file can be read here";
  test::LogCapture log;
  UserDefaults defaults(kDomain, folder());
  EXPECT_TRUE(log.contains("left as it is")) << (log.lines().empty() ? "" : log.lines().front());
  EXPECT_TRUE(damagedCopies().isEmpty());
  defaults.setBool(QStringLiteral("Vapelmode"), true);
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Vapelmode")));
  nobody.reset();
  EXPECT_EQ(test::readFile(domainFile()), before);

  QFile::setPermissions(domainFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(defaults.synchronize());
  const auto stored = PropertyList::readDictionary(domainFile());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->value(QStringLiteral("DefaultThemeName")), QStringLiteral("Pink"));
  EXPECT_EQ(stored->value(QStringLiteral("Vapelmode")), true);
}

TEST_F(UserDefaultsTest, AFailedSaveIsLoggedAndKeepsTheChangeForTheNextTry) {
  // Refuses only opens that may create a file. Reading still works, so the failure falls on the
  // save and not on the load. errno is set because callers of open look there for the reason once
  // they get -1.
  class RefusingFileSystem : public FileSystem {
   public:
    bool refuse = true;
    int open(const char* path, int flags, mode_t mode) override {
      if (refuse && (flags & O_CREAT)) {
        errno = EACCES;
        return -1;
      }
      return FileSystem::open(path, flags, mode);
    }
  } fs;
  UserDefaults defaults(kDomain, folder());
  defaults.setBool(QStringLiteral("Vapelmode"), true);
  {
    // While this scope lives, file calls go through fs; the destructor puts the usual file system
    // back before the last check reads the file.
    ScopedFileSystem scope(fs);
    test::LogCapture log;
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(log.contains("could not save"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Vapelmode")));
    // Nothing is set again before the second try, so the failed one must have left the change
    // marked as unsaved.
    fs.refuse = false;
    EXPECT_TRUE(defaults.synchronize());
  }
  EXPECT_EQ(PropertyList::readDictionary(domainFile())->value(QStringLiteral("Vapelmode")), true);
}

TEST_F(UserDefaultsTest, AFolderThatCannotBeMadeIsLogged) {
  // A plain file in the middle of the path stops the folder from being made whatever the user's
  // rights, where a folder without write permission would not stop root.
  test::writeFile(folder() + QStringLiteral("/blocker"), "a file where the folder should be");
  UserDefaults defaults(kDomain, folder() + QStringLiteral("/blocker/config"));
  defaults.setBool(QStringLiteral("Attached"), false);
  test::LogCapture log;
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_TRUE(log.contains("cannot create the folder"));
  // The failed save costs nothing in memory: the value just set is still read.
  EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Attached")));
}

TEST_F(UserDefaultsTest, AValueAPropertyListCannotHoldIsRefusedWithALogLine) {
  UserDefaults defaults(kDomain, folder());
  defaults.setString(QStringLiteral("k"), QStringLiteral("before"));
  test::LogCapture log;
  // The value is checked when it is set, not when it is saved, so the log line is there before any
  // synchronize and the old value stays in place.
  defaults.setObject(QStringLiteral("k"), QVariant::fromValue(QPoint(1, 2)));
  EXPECT_TRUE(log.contains("cannot be stored"));
  EXPECT_EQ(defaults.stringForKey(QStringLiteral("k")), QStringLiteral("before"));
}

TEST_F(UserDefaultsTest, StandardDomainAndSuitesLiveInTheConfigFolder) {
  EXPECT_EQ(UserDefaults::standard().filePath(), test::configDir() + QStringLiteral("/com.quilletapp.Quillet.plist"));
  UserDefaults& group = UserDefaults::suite(QString::fromLatin1(UserDefaults::kApplicationGroup));
  EXPECT_EQ(group.filePath(), test::configDir() + QStringLiteral("/group.com.quilletapp.plist"));
  // Compared by address: asking twice for a name gives one shared object, so unsaved changes and
  // observers are shared too. Two objects on the same file would see each other's values only
  // after a synchronize.
  EXPECT_EQ(&UserDefaults::suite(QStringLiteral("group.com.quilletapp")), &group);
  // The standard domain asked for by name is the same object as standard(), not a second one on
  // the same file.
  EXPECT_EQ(&UserDefaults::suite(QString::fromLatin1(UserDefaults::kStandardDomain)), &UserDefaults::standard());
}

// Migrations read an older edition's domain whole.
TEST_F(UserDefaultsTest, PersistentDomainReadsAnotherDomainsFile) {
  const QString older = QStringLiteral("com.quilletapp.Quillet-Torvan");
  // A domain without a file gives no value, which a caller can tell from a domain that exists but
  // is empty.
  EXPECT_FALSE(UserDefaults::persistentDomain(older, folder()));

  ASSERT_TRUE(PropertyList::writeDictionary(folder() + QLatin1Char('/') + older + QStringLiteral(".plist"),
                                            {{"Attached", false}, {"DefaultFontSize", 18.0}}, nullptr, true));
  const auto domain = UserDefaults::persistentDomain(older, folder());
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->value(QStringLiteral("DefaultFontSize")), 18.0);

  test::writeFile(folder() + QLatin1Char('/') + older + QStringLiteral(".plist"), "garbage");
  test::LogCapture log;
  // Unlike opening a domain, this is a plain read: damaged content is logged and gives no value,
  // but the file is not moved aside, as the last check shows.
  EXPECT_FALSE(UserDefaults::persistentDomain(older, folder()));
  EXPECT_TRUE(log.contains(older.toStdString()));
  EXPECT_EQ(test::readFile(folder() + QLatin1Char('/') + older + QStringLiteral(".plist")), "garbage");
}

}  // namespace
}  // namespace quillet
