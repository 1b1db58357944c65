/*
 * Checks a property list that ships as a resource and lives on as a writable copy in the storage
 * folder. Asking for it by name makes the copy when there is none; reads and writes then go to
 * that copy and leave the resource as it was. The tests use either the shipped theme mapping or a
 * small sample in a resources folder of their own. They follow the copy through outside changes,
 * damage, deletion and a full disk, and check what the caller gets back each time.
 */
#include "store/Plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Resources.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

class PlistTest : public ::testing::Test {
 protected:
  // A copy that is already there is kept, so one left by another test would hide the resource a
  // test has just written. The storage folder is therefore cleared before and after.
  void SetUp() override { QDir(storage()).removeRecursively(); }
  void TearDown() override { QDir(storage()).removeRecursively(); }

  static QString storage() { return URLProvider::appStorageURL().toLocalFile(); }
  static QString copyOf(const char* name) { return storage() + QLatin1Char('/') + QLatin1String(name) + ".plist"; }
  // A resources folder of our own holding "Sample.plist".
  void shipSample(const QVariantMap& contents) {
    ASSERT_TRUE(PropertyList::writeDictionary(resources_.path() + QStringLiteral("/Sample.plist"), contents, nullptr,
                                              true));
  }
  // Flushing while the capture is still running brings text held in the C library's buffer into
  // the captured output.
  static std::string stdoutOf(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  QTemporaryDir resources_;
  const QVariantMap sample_{{"org.gnome.gedit", QStringLiteral("Pink")}};
};

// The theme mapping that ships with Quillet, on a first launch: no storage folder yet.
TEST_F(PlistTest, TheShippedThemeMappingIsCopiedOnFirstLaunch) {
  const auto shipped = PropertyList::readDictionary(Resources::path(QStringLiteral("ThemeMappings.plist")));
  ASSERT_TRUE(shipped) << "resources/ThemeMappings.plist must be a property-list dictionary";
  // This has to be checked before named() runs, since that call creates the copy and with it the
  // folder.
  ASSERT_FALSE(QFileInfo::exists(storage()));

  const auto plist = Plist::named(QStringLiteral("ThemeMappings"));
  ASSERT_TRUE(plist);
  EXPECT_EQ(plist->destinationPath(), copyOf("ThemeMappings"));
  EXPECT_EQ(plist->contents(), shipped);

  QVariantMap mapping = *plist->mutableContents();
  mapping.insert(QStringLiteral("org.gnome.gedit"), QStringLiteral("Pink"));
  // write() returns an error or nothing, so a false value here means that the write succeeded.
  EXPECT_FALSE(plist->write(mapping));
  EXPECT_EQ(Plist::named(QStringLiteral("ThemeMappings"))->contents(), mapping);  // after a restart
  // The change went to the copy alone; the shipped file still reads as it did at the start.
  EXPECT_EQ(PropertyList::readDictionary(Resources::path(QStringLiteral("ThemeMappings.plist"))), shipped);
}

TEST_F(PlistTest, AnExistingCopyIsNeverRefreshedFromTheResources) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  ASSERT_TRUE(Plist::named(QStringLiteral("Sample")));
  // The resource now says Blue while the copy was taken from Pink, and the second named() has to
  // give Pink.
  shipSample({{"org.gnome.gedit", QStringLiteral("Blue")}});
  const auto again = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->contents(), sample_);
}

TEST_F(PlistTest, NoResourceNoPlist) {
  Resources::ScopedDirectory scope(resources_.path());
  EXPECT_FALSE(Plist::named(QStringLiteral("Sample")));
  EXPECT_FALSE(QFileInfo::exists(copyOf("Sample")));
}

TEST_F(PlistTest, AFailedFirstCopyGivesNoPlist) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  // A plain file at the path of the storage folder keeps the folder from being created, so the
  // copy has nowhere to go.
  test::writeFile(storage(), "a file where the storage folder belongs");
  std::optional<Plist> plist;
  const std::string out = stdoutOf([&] { plist = Plist::named(QStringLiteral("Sample")); });
  EXPECT_FALSE(plist);
  // Searching backwards from position 0 can match at the very beginning only, so the result 0
  // means that the output starts with this text.
  EXPECT_EQ(out.rfind("Unable to copy file. ERROR: ", 0), 0u) << out;
  // TearDown clears the storage as a folder and would leave this file in place for the next test.
  QFile::remove(storage());
}

TEST_F(PlistTest, AnUnreadableCopyIsReplacedByTheNextWrite) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  const auto plist = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(plist);
  test::writeFile(copyOf("Sample"), "damaged");

  test::LogCapture log;
  EXPECT_FALSE(plist->contents());
  EXPECT_TRUE(log.contains("read as no dictionary"));
  // A damaged copy gives nothing to a reader but an empty dictionary to someone about to change
  // it, which lets the next write put the file right. A deleted copy is different: there both
  // calls give nothing.
  const auto mutableCopy = plist->mutableContents();
  ASSERT_TRUE(mutableCopy);
  EXPECT_TRUE(mutableCopy->isEmpty());
  EXPECT_TRUE(log.contains("its next write starts from an empty dictionary"));

  QVariantMap mapping = *mutableCopy;
  mapping.insert(QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Green"));
  EXPECT_FALSE(plist->write(mapping));
  EXPECT_EQ(plist->contents(), mapping);
}

// Read on every context change (the theme of each application): the copy is read again only once
// it changed, by a write of its own or from outside.
TEST_F(PlistTest, TheCopyIsReadAgainOnlyOnceItChanged) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  const auto plist = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(plist);
  // A time one minute back cannot be mistaken for the time a write of this test leaves on the
  // file, so the test decides when the file looks changed.
  const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
  test::setModified(copyOf("Sample"), past);
  EXPECT_EQ(plist->contents(), sample_);

  // Rewritten in place to the same size and time: what was read stands, so nothing was read again.
  const QByteArray text = test::readFile(copyOf("Sample"));
  // Pink and Blue have the same length, so the size stays as it was, and the next line puts the
  // old time back. The file now says Blue, yet Pink is still returned.
  test::writeFile(copyOf("Sample"), QByteArray(text).replace("Pink", "Blue"));
  test::setModified(copyOf("Sample"), past);
  EXPECT_EQ(plist->contents(), sample_);

  // The time moves by one second while the size stays the same, and that alone has to make the
  // copy be read again.
  test::setModified(copyOf("Sample"), past.addSecs(1));
  EXPECT_EQ(plist->contents(), (QVariantMap{{"org.gnome.gedit", QStringLiteral("Blue")}})) << "changed from outside";
  QVariantMap mapping = *plist->mutableContents();
  mapping.insert(QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Green"));
  EXPECT_FALSE(plist->write(mapping));
  EXPECT_EQ(plist->contents(), mapping) << "its own write";
  // What was read earlier must not outlive the file: once the copy is gone, reading gives nothing.
  ASSERT_TRUE(QFile::remove(copyOf("Sample")));
  EXPECT_FALSE(plist->contents());
}

TEST_F(PlistTest, AWriteAfterTheCopyWasDeletedFailsAndCreatesNothing) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  const auto plist = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(plist);
  ASSERT_TRUE(QFile::remove(copyOf("Sample")));
  EXPECT_FALSE(plist->contents());
  EXPECT_FALSE(plist->mutableContents());
  // Taking the copy is left to named(). A write needs a copy that is already there and does not
  // bring a deleted one back.
  EXPECT_EQ(plist->write(sample_), Plist::PlistError::fileDoesNotExist);
  EXPECT_FALSE(QFileInfo::exists(copyOf("Sample")));
}

TEST_F(PlistTest, AFailedWriteIsReportedAndKeepsTheCopy) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  const auto plist = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(plist);
  // Replaces write() alone, which fails with ENOSPC as on a full disk. The other operations stay
  // those of the base class, so the failure comes at the point where the data is written.
  class FullDisk : public FileSystem {
    ssize_t write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } fs;
  std::optional<Plist::PlistError> result;
  test::LogCapture log;
  const std::string out = stdoutOf([&] {
    // The failing file system is in force until the end of this lambda, so the read of the copy
    // further down works normally again.
    ScopedFileSystem scope(fs);
    result = plist->write({{"org.gnome.gedit", QStringLiteral("White")}});
  });
  EXPECT_EQ(result, Plist::PlistError::fileNotWritten);
  EXPECT_EQ(out, "File not written successfully\n");
  EXPECT_TRUE(log.contains("No space left on device"));
  EXPECT_EQ(plist->contents(), sample_);
}

TEST_F(PlistTest, AResourceRemovedAfterStartUpLeavesNoPath) {
  Resources::ScopedDirectory scope(resources_.path());
  shipSample(sample_);
  const auto plist = Plist::named(QStringLiteral("Sample"));
  ASSERT_TRUE(plist);
  ASSERT_TRUE(QFile::remove(resources_.path() + QStringLiteral("/Sample.plist")));
  // The path to the copy is given only while the resource exists. With the resource gone, reading
  // and writing fail too, although the copy is still on the disk with its contents, as the last
  // check shows.
  EXPECT_FALSE(plist->destinationPath());
  EXPECT_FALSE(plist->contents());
  EXPECT_EQ(plist->write(sample_), Plist::PlistError::fileDoesNotExist);
  EXPECT_EQ(PropertyList::readDictionary(copyOf("Sample")), sample_);
}

}  // namespace
}  // namespace quillet
