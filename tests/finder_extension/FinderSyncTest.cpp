#include "finder_extension/FinderSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/plist/KeyedURLArchive.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// The file infos the core asked to redraw, in order.
std::vector<GObject*>& invalidated() {
  // recordInvalidation() is a free function that cannot reach the fixture, so the record is shared
  // by the whole process and SetUp() has to empty it.
  static std::vector<GObject*> infos;
  return infos;
}
// Keeps the bare pointer without taking a reference, so entries serve for comparison only.
void recordInvalidation(GObject* info) { invalidated().push_back(info); }

// Stands in for a file info and owns one reference. A plain GObject is enough, because the
// callback above only records its address. Copying is deleted since two destructors would release
// the same reference.
struct Info {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  Info() = default;
  Info(const Info&) = delete;
  ~Info() {
    if (object) g_object_unref(object);
  }
};

class FinderSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    invalidated().clear();
  }

  // The name is the defaults domain used in writeValue() plus ".plist", so the core reads the very
  // file the tests write.
  QString defaultsPath() const { return folder_.filePath(QStringLiteral("group.com.quilletapp.plist")); }

  // The list as the application stores it: its own defaults class, its own archive.
  void writeList(const std::vector<std::string>& urls) {
    const auto archive = KeyedURLArchive::encode(urls);
    ASSERT_TRUE(archive);
    writeValue(QByteArray(archive->data(), qsizetype(archive->size())));
  }
  void writeValue(const QVariant& value) {
    // A new object for each write, synchronized before it goes away, so the value is on disk by
    // the time the core is told to read.
    UserDefaults defaults(QStringLiteral("group.com.quilletapp"), folder_.path());
    defaults.setObject(QStringLiteral("Finder Notes URLs"), value);
    ASSERT_TRUE(defaults.synchronize());
  }

  std::unique_ptr<FinderSync> start(bool withImage = true) {
    FinderSync::Settings s;
    s.defaultsPath = defaultsPath().toStdString();
    s.modulePath = "/lib/test/libquillet-badges.so";
    s.subscribe = false;
    s.log = [this](FinderSync::LogLevel level, const std::string& line) {
      (level == FinderSync::LogLevel::Warning ? warnings_ : log_).push_back(line);
    };
    if (withImage) {
      const QString icons = folder_.filePath(QStringLiteral("icons"));
      QDir().mkpath(icons + QStringLiteral("/hicolor/scalable/emblems"));
      test::writeFile(icons + QStringLiteral("/hicolor/scalable/emblems/emblem-quillet.svg"), "<svg/>");
      s.iconFolders = {folder_.filePath(QStringLiteral("elsewhere")).toStdString(), icons.toStdString()};
    }
    return std::make_unique<FinderSync>(FinderSync::FileInfoCalls{&recordInvalidation}, s);
  }

  QTemporaryDir folder_;
  std::vector<std::string> log_;       // notices
  std::vector<std::string> warnings_;
};

// No files are created at these paths; the core is asked about the strings alone.
const std::string kA = "file:///home/ann/a.txt";
const std::string kB = "file:///home/ann/b.txt";
const std::string kC = "file:///home/ann/c.txt";

TEST_F(FinderSyncTest, AnswersExactlyTheListedURLs) {
  struct Case {
    const char* what;
    std::vector<std::string> listed;
    std::string asked;
    bool badged;
  };
  const Case cases[] = {
      {"a listed file", {kA, kB}, kA, true},
      {"a file not listed", {kA}, kB, false},
      {"a listed URL twice", {kA, kA}, kA, true},
      {"another letter case", {kA}, "file:///home/ann/A.txt", false},
      {"a trailing slash on a file", {kA}, kA + "/", false},
      {"escaped where the list is not", {"file:///home/ann/brack[1];x.txt"}, "file:///home/ann/brack%5B1%5D%3Bx.txt", true},
      {"escaped in lower case", {"file:///home/ann/%C3%BC.txt"}, "file:///home/ann/%c3%bc.txt", true},
      {"another name escaped", {"file:///home/ann/a%5B1%5D.txt"}, "file:///home/ann/a%5B2%5D.txt", false},
      {"an escaped slash is no folder", {"file:///home/ann/a%2Fb.txt"}, "file:///home/ann/a/b.txt", false},
      {"a listed folder, named without its slash", {"file:///home/ann/Sub%20Dir/"}, "file:///home/ann/Sub%20Dir", true},
      {"a listed folder asked with the slash", {"file:///home/ann/Sub%20Dir/"}, "file:///home/ann/Sub%20Dir/", false},
      {"the root folder", {"file:///"}, "file:///", true},
      {"an application's desktop file", {"file:///usr/share/applications/org.gnome.gedit.desktop"},
       "file:///usr/share/applications/org.gnome.gedit.desktop", true},
      {"an empty list", {}, kA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeList(c.listed);
    auto sync = start();
    EXPECT_EQ(sync->requestBadgeIdentifierForURL(nullptr, c.asked), c.badged ? "Quilleted" : "");
  }
}

TEST_F(FinderSyncTest, DuplicatesCollapse) {
  writeList({kA, kB, kA});
  auto sync = start();
  EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kA, kB}));
}

TEST_F(FinderSyncTest, NoListAtStartOrBeforeTheFirstWrite) {
  auto sync = start();
  EXPECT_TRUE(sync->finderNotesURLS().empty());
  Info a;
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(a.object, kA), "");
  // The application announces a change before it ever wrote a list.
  sync->finderNotesUpdated();
  EXPECT_TRUE(sync->finderNotesURLS().empty());
  EXPECT_TRUE(invalidated().empty());
  EXPECT_EQ(log_, (std::vector<std::string>{"Quillet Finder Sync Extension -- launched from /lib/test/libquillet-badges.so"}));
  // Told once, not at every announcement.
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("no such file"), std::string::npos) << warnings_[0];
}

TEST_F(FinderSyncTest, BadValuesKeepTheLastGoodSetAndAreWarnedOfOnce) {
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* warning;  // a part of the one warning
  };
  QVariantList urlStrings{QString::fromStdString(kB)};
  const Case cases[] = {
      {"garbage data", [&] { writeValue(QByteArray("not an archive at all")); }, "not a property-list dictionary"},
      {"a string, not data", [&] { writeValue(QString::fromStdString(kB)); }, "is not data"},
      {"a plain array, not data", [&] { writeValue(urlStrings); }, "is not data"},
      {"a property list that is no keyed archive",
       [&] { writeValue(*PropertyList::serialize(QVariant(urlStrings))); }, "not a property-list dictionary"},
      {"a keyed archive of another shape", [&] {
         auto archive = *KeyedURLArchive::encode({kB});
         const std::string from = "NSURL", to = "NSDate";
         for (std::size_t at = archive.find(from); at != std::string::npos; at = archive.find(from, at)) {
           archive.replace(at, from.size(), to.substr(0, from.size()));
         }
         writeValue(QByteArray(archive.data(), qsizetype(archive.size())));
       }, "array member is not a URL"},
      {"the key removed", [&] {
         UserDefaults defaults(QStringLiteral("group.com.quilletapp"), folder_.path());
         defaults.removeObject(QStringLiteral("Finder Notes URLs"));
         defaults.synchronize();
       }, "no value under \"Finder Notes URLs\""},
      {"the file is not a property list", [&] { test::writeFile(defaultsPath(), "{ definitely not a plist"); }, "not a property-list dictionary"},
      {"the file is empty", [&] { test::writeFile(defaultsPath(), ""); }, "empty file"},
      {"the file is huge", [&] {
         QFile f(defaultsPath());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(65) * 1024 * 1024));
       }, "too large"},
      {"the file is gone", [&] { QFile::remove(defaultsPath()); }, "no such file"},
      {"the file is a folder", [&] { QFile::remove(defaultsPath()); QDir().mkpath(defaultsPath()); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(defaultsPath()).removeRecursively();
    QFile::remove(defaultsPath());
    writeList({kA});
    auto sync = start();
    log_.clear();
    Info a;
    ASSERT_EQ(sync->requestBadgeIdentifierForURL(a.object, kA), "Quilleted");
    c.write();
    sync->finderNotesUpdated();
    EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kA}));
    EXPECT_TRUE(invalidated().empty());
    EXPECT_TRUE(log_.empty());
    // Once as a warning, naming the problem; the same problem at the next announcement is not news.
    sync->finderNotesUpdated();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(c.warning), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(defaultsPath().toStdString()), std::string::npos) << warnings_[0];
    warnings_.clear();
  }
}

TEST_F(FinderSyncTest, EachDistinctProblemIsWarnedOfOnce) {
  auto sync = start();  // no list written yet
  sync->finderNotesUpdated();
  writeValue(QByteArray("junk"));
  sync->finderNotesUpdated();
  sync->finderNotesUpdated();
  writeList({kA});
  sync->finderNotesUpdated();
  writeValue(QByteArray("junk"));
  sync->finderNotesUpdated();
  writeValue(QString::fromStdString(kB));
  sync->finderNotesUpdated();
  ASSERT_EQ(warnings_.size(), 3u);
  EXPECT_NE(warnings_[0].find("no such file"), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[1].find("not a property-list dictionary"), std::string::npos) << warnings_[1];
  EXPECT_NE(warnings_[2].find("is not data"), std::string::npos) << warnings_[2];
  EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kA}));
}

TEST_F(FinderSyncTest, RedrawsTheFilesWhoseBadgeChanged) {
  writeList({kA, kB});
  auto sync = start();
  Info a, b, c, other;
  // All four infos become known to the core. Going from {kA, kB} to {kB, kC}, only a loses its
  // badge and only c gains one; b stays listed and other is in neither list.
  for (auto [info, uri] : {std::pair{&a, kA}, {&b, kB}, {&c, kC}, {&other, std::string("file:///x")}}) {
    sync->requestBadgeIdentifierForURL(info->object, uri);
  }
  writeList({kB, kC});
  sync->finderNotesUpdated();
  EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kB, kC}));
  std::vector<GObject*> redrawn = invalidated();
  // The order of redraws is left open, so both sides are sorted by address before they are
  // compared.
  std::sort(redrawn.begin(), redrawn.end());
  std::vector<GObject*> expected{a.object, c.object};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(redrawn, expected);
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(a.object, kA), "");
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(c.object, kC), "Quilleted");
}

TEST_F(FinderSyncTest, AListThatFailsAfterItsFirstURLsChangesNothing) {
  writeList({kA});
  auto sync = start();
  Info a, b;
  sync->requestBadgeIdentifierForURL(a.object, kA);
  sync->requestBadgeIdentifierForURL(b.object, kB);
  // The second URL's string holds a NUL: the first has been read by the time the list fails.
  auto archive = *KeyedURLArchive::encode({kB, kC});
  // Only kC contains "c.txt", so the match lies in the second URL. Overwriting its dot with NUL
  // keeps the archive's length.
  const std::size_t at = archive.find("c.txt");
  ASSERT_NE(at, std::string::npos);
  archive[at + 1] = '\0';
  writeValue(QByteArray(archive.data(), qsizetype(archive.size())));
  sync->finderNotesUpdated();
  EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kA}));
  // If kB had been applied before the failure, b would now carry a badge.
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(b.object, kB), "");
  EXPECT_TRUE(invalidated().empty());
}

TEST_F(FinderSyncTest, AnEqualListIsNotAppliedAgain) {
  writeList({kA, kB});
  auto sync = start();
  Info a, c;
  // One badged and one unbadged info are remembered, so a needless redraw of either would be
  // caught.
  sync->requestBadgeIdentifierForURL(a.object, kA);
  sync->requestBadgeIdentifierForURL(c.object, kC);
  writeList({kB, kA, kB});  // another order, a duplicate: the same set
  sync->finderNotesUpdated();
  EXPECT_TRUE(invalidated().empty());
  EXPECT_EQ(sync->finderNotesURLS(), (FinderSync::URLSet{kA, kB}));
}

TEST_F(FinderSyncTest, AnEmptyListClearsEveryBadge) {
  writeList({kA, kB});
  auto sync = start();
  Info a, b;
  sync->requestBadgeIdentifierForURL(a.object, kA);
  sync->requestBadgeIdentifierForURL(b.object, kB);
  writeList({});
  sync->finderNotesUpdated();
  EXPECT_TRUE(sync->finderNotesURLS().empty());
  // Both remembered infos lose their badge, and each is redrawn once.
  EXPECT_EQ(invalidated().size(), 2u);
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(a.object, kA), "");
}

TEST_F(FinderSyncTest, FollowsAFileInfoThroughARenameAndForgetsItWhenGone) {
  writeList({kA});
  auto sync = start();
  // Held by pointer so that the test can end the info's life midway.
  auto info = std::make_unique<Info>();
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(info->object, kB), "");
  EXPECT_EQ(sync->requestBadgeIdentifierForURL(info->object, kA), "Quilleted");  // renamed to a.txt
  // The second question replaced the URL kept for this info instead of adding an entry.
  EXPECT_EQ(sync->rememberedInfoCount(), 1u);
  writeList({kB});
  sync->finderNotesUpdated();
  // The info is now known as kA, which just left the list, so it is redrawn exactly once.
  EXPECT_EQ(invalidated(), (std::vector<GObject*>{info->object}));

  info.reset();  // the file manager dropped the file
  // The count falls to zero because the core holds no reference that would keep the object alive.
  EXPECT_EQ(sync->rememberedInfoCount(), 0u);
  invalidated().clear();
  // Brings back the URL the dropped info was last known by; an entry still kept would be redrawn
  // here.
  writeList({kA});
  sync->finderNotesUpdated();
  EXPECT_TRUE(invalidated().empty());
}

TEST_F(FinderSyncTest, LogsLaunchMissingImageAndUnload) {
  {
    // The inner block ends the object's life before the last check, since the unload line is
    // logged on destruction.
    auto sync = start(/*withImage=*/false);
    EXPECT_EQ(log_, (std::vector<std::string>{"Quillet Finder Sync Extension -- launched from /lib/test/libquillet-badges.so",
                                              "Coulnd't load finder sync badge image"}));
    writeList({kA});
    sync->finderNotesUpdated();
    // Without the image the requests still carry the badge.
    EXPECT_EQ(sync->requestBadgeIdentifierForURL(nullptr, kA), "Quilleted");
  }
  EXPECT_EQ(log_.back(), "Quillet Finder Sync Extension - unloaded");
}

TEST_F(FinderSyncTest, MembershipKeyDecodesEscapesAndDropsOnlyAFolderSlash) {
  const std::pair<std::string, std::string> cases[] = {
      {"file:///home/ann/Dir/", "file:///home/ann/Dir"},
      {"file:///home/ann/a.txt", "file:///home/ann/a.txt"},
      {"file:///", "file:///"},
      {"file:///home/ANN/Dir%20x/", "file:///home/ANN/Dir x"},
      {"file:///a%5b1%5D%3B.txt", "file:///a[1];.txt"},
      {"file:///100%25%2525.txt", "file:///100%%25.txt"},
      {"file:///lone%.txt%", "file:///lone%.txt%"},
      {"file:///bad%zz%4", "file:///bad%zz%4"},
      {"file:///a%2fb%2F", "file:///a%2Fb%2F"},
      {"file:///Dir%2F/", "file:///Dir%2F"},
  };
  std::string scratch;
  for (const auto& [listed, key] : cases) EXPECT_EQ(FinderSync::membershipKey(listed, scratch), key) << listed;
}

}  // namespace
}  // namespace quillet
