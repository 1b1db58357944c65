/*
 * Checks the permission bits that folders, files, packages and the object store end up with on
 * disk, and that an already existing tree with wider bits is closed. Both tests work below a
 * temporary directory, under a umask that would leave plainly created files readable by others,
 * and read the modes back through one helper.
 */
#include "platform/foundation/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/store/ObjectStore.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// lstat reports on a link itself, not on its target. The mask drops the file type, so 0100600
// becomes 0600; a path that cannot be read gives mode_t(-1), which equals none of the expected
// modes.
mode_t modeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return mode_t(-1);
  return st.st_mode & 07777;
}

// The usual umask leaves new files readable by every local user; notes must not be.
class PrivateFolderTest : public ::testing::Test {
 protected:
  // 022 turns 0666 into 0644 and 0777 into 0755. The umask belongs to the whole process, so
  // TearDown has to put the old one back.
  void SetUp() override { old_ = ::umask(022); }
  void TearDown() override { ::umask(old_); }
  QTemporaryDir dir_;
  mode_t old_ = 0;
};

TEST_F(PrivateFolderTest, WhatQuilletCreatesIsItsUsersAlone) {
  const QString storage = dir_.filePath("share/com.quilletapp.Quillet");
  ASSERT_TRUE(PrivateFolder::make(storage + "/Quillets/Mousepad"));
  ASSERT_TRUE(PrivateFolder::make(storage + "/Quillets/Mousepad"));  // there already
  ASSERT_TRUE(AtomicWrite::writeFile(storage + "/Quillets/Mousepad/note.rtfd", "{\\rtf1 secret}"));
  ASSERT_TRUE(PrivateFolder::make(storage + "/Notes"));
  ASSERT_TRUE(AtomicWrite::writePackage(storage + "/Notes/Welcome.rtfd", {{"TXT.rtf", "{\\rtf1 hello}"}}));
  QString error;
  // Kept open until the end of the test, so that a log file beside the store can be checked too.
  auto store = ObjectStore::open(storage + "/Store/default.realm", {}, &error);
  ASSERT_TRUE(store) << error.toStdString();
  // "share" is in the list because make has to create the missing parents as closed as the last
  // folder.
  for (const char* folder : {"share", "share/com.quilletapp.Quillet", "share/com.quilletapp.Quillet/Quillets",
                             "share/com.quilletapp.Quillet/Quillets/Mousepad", "share/com.quilletapp.Quillet/Notes/Welcome.rtfd",
                             "share/com.quilletapp.Quillet/Store"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(modeOf(dir_.filePath(folder)), mode_t(0700));
  }
  for (const char* file : {"Quillets/Mousepad/note.rtfd", "Notes/Welcome.rtfd/TXT.rtf", "Store/default.realm",
                           "Store/default.realm-wal"}) {
    SCOPED_TRACE(file);
    if (!QFile::exists(storage + "/" + file)) continue;  // the log exists only while the store is open
    EXPECT_EQ(modeOf(storage + "/" + file), mode_t(0600));
  }
}

// A storage folder an older build made under the umask is closed to others once, at the next start,
// down to every note; a link is never followed, so nothing outside is touched.
TEST_F(PrivateFolderTest, AnOpenStorageFolderIsClosedOnceWithEverythingBelowIt) {
  const QString storage = dir_.filePath("storage");
  const QString outside = dir_.filePath("outside.txt");
  QDir().mkpath(storage + "/Quillets/Mousepad");
  test::writeFile(storage + "/Quillets/Mousepad/note.rtfd", "{\\rtf1 secret}");
  test::writeFile(storage + "/default.realm", "");
  test::writeFile(outside, "not ours");
  ::chmod(QFile::encodeName(storage + "/Quillets/Mousepad/note.rtfd").constData(), 0644);
  ::chmod(QFile::encodeName(outside).constData(), 0644);
  ::chmod(QFile::encodeName(storage + "/default.realm").constData(), 0640);
  ASSERT_TRUE(QFile::link(outside, storage + "/Quillets/link"));
  // Set outright, so the starting modes do not depend on what mkpath left.
  for (const char* folder : {"", "/Quillets", "/Quillets/Mousepad"})
    ::chmod(QFile::encodeName(storage + folder).constData(), 0755);

  // Five entries change: the storage folder, Quillets, Mousepad, note.rtfd and default.realm,
  // whose 0640 is still open to the group. The link is not counted.
  EXPECT_EQ(PrivateFolder::tighten(storage), 5);
  EXPECT_EQ(modeOf(storage), mode_t(0700));
  EXPECT_EQ(modeOf(storage + "/Quillets/Mousepad"), mode_t(0700));
  EXPECT_EQ(modeOf(storage + "/Quillets/Mousepad/note.rtfd"), mode_t(0600));
  EXPECT_EQ(modeOf(storage + "/default.realm"), mode_t(0600));
  EXPECT_EQ(modeOf(outside), mode_t(0644));
  EXPECT_EQ(PrivateFolder::tighten(storage), 0);
}

}  // namespace
}  // namespace quillet
