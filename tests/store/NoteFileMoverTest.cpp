/*
 * Checks the one-time copy of the note folder from its older place to the current one. Whether the
 * current folder exists decides if anything is copied, so the tests run with it missing, filled,
 * empty, and missing again after a failed copy. The older folder is compared as well, because it
 * must stay as it was.
 */
#include "store/NoteFileMover.h"

#include <gtest/gtest.h>

#include "store/ItemMover.h"

#include "store/MigrationFixtures.h"

namespace quillet {
namespace {

using NoteFileMoverTest = test::MigrationTest;

QString olderFolder() { return test::pathOf(URLProvider::oldQuilletStorageURL()); }
QString currentFolder() { return test::pathOf(URLProvider::quilletStorageURL()); }

void putOlderNotes() {
  test::FakeNoteFiles::put(olderFolder() + QStringLiteral("/Firefox/https: example.com page.rtfd/TXT.rtf"), "{\\rtf web");
  test::FakeNoteFiles::put(olderFolder() + QStringLiteral("/gedit/gedit.rtfd"), "{\\rtf app");
}

TEST_F(NoteFileMoverTest, CopiesTheOlderFolderOnceAndLeavesItAsItWas) {
  putOlderNotes();
  const auto older = test::tree(olderFolder());
  EXPECT_TRUE(NoteFileMover::shared().moveNoteFiles());
  EXPECT_EQ(test::tree(currentFolder()), older);
  EXPECT_EQ(test::tree(olderFolder()), older);

  // A second start finds the folder and copies nothing, even after the user changed it.
  test::FakeNoteFiles::put(currentFolder() + QStringLiteral("/gedit/gedit.rtfd"), "{\\rtf edited");
  test::FakeNoteFiles::put(olderFolder() + QStringLiteral("/gedit/new.rtfd"), "{\\rtf later");
  // Both sides were changed first: a repeated copy would bring back the old text or add new.rtfd,
  // and either would show here.
  const auto current = test::tree(currentFolder());
  ::testing::internal::CaptureStdout();
  // A new object, not shared(), so nothing remembered from the first run can explain the result.
  EXPECT_TRUE(NoteFileMover().moveNoteFiles());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Quillets exists.\n");
  EXPECT_EQ(test::tree(currentFolder()), current);
}

TEST_F(NoteFileMoverTest, AnExistingEmptyFolderIsLeftAloneAndWithoutOlderFilesNothingIsCreated) {
  ::testing::internal::CaptureStdout();
  // Having nothing to copy counts as success, with a line printed.
  EXPECT_TRUE(NoteFileMover().moveNoteFiles());
  EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
  EXPECT_FALSE(QFileInfo::exists(test::pathOf(URLProvider::appStorageURL())));

  putOlderNotes();
  ASSERT_TRUE(QDir().mkpath(currentFolder()));
  // An empty folder counts as present too, so the older notes stay uncopied.
  EXPECT_TRUE(NoteFileMover().moveNoteFiles());
  EXPECT_TRUE(test::tree(currentFolder()).empty());
}

TEST_F(NoteFileMoverTest, AFailedCopyLeavesNoFolderSoTheNextStartCopiesAgain) {
  putOlderNotes();
  {
    test::FailingRename failing("/Quillets");
    ScopedFileSystem scoped(failing);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(NoteFileMover().moveNoteFiles());
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
  }
  // A half-filled folder left here would pass for a finished copy at the next start.
  EXPECT_FALSE(ItemMover::exists(currentFolder()));
  EXPECT_TRUE(NoteFileMover().moveNoteFiles());
  EXPECT_EQ(test::tree(currentFolder()), test::tree(olderFolder()));
}

}  // namespace
}  // namespace quillet
