/*
 * Checks copying and moving of whole folder trees on the real file system by comparing pictures of
 * names and bytes taken before and after. Each test starts from a freshly built source folder and
 * no destination. Failures come from replacing the file system's rename for as long as a scoped
 * object lives, so the same call can be tried again once it is gone.
 */
#include "store/ItemMover.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/MigrationFixtures.h"

namespace quillet {
namespace {

class ItemMoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::dataDir() + QStringLiteral("/mover");
    // Also clears a destination left by the test before, which copyItem would refuse to write to.
    QDir(root_).removeRecursively();
    from_ = root_ + QStringLiteral("/from");
    to_ = root_ + QStringLiteral("/to");
    // A package, a plain note, a hidden file, a nested folder and a link.
    test::FakeNoteFiles::put(from_ + QStringLiteral("/Firefox/https: a.rtfd/TXT.rtf"), "{\\rtf one");
    test::FakeNoteFiles::put(from_ + QStringLiteral("/Firefox/.hidden"), "h");
    test::FakeNoteFiles::put(from_ + QStringLiteral("/gedit/home/ann/b.txt.rtfd"), "{\\rtf two");
    QFile::link(QStringLiteral("../gedit"), from_ + QStringLiteral("/Firefox/link"));
  }
  QString root_, from_, to_;
};

TEST_F(ItemMoverTest, CopiesAFolderWithEverythingInItAndNeverOverwrites) {
  const auto before = test::tree(from_);
  QString error;
  ASSERT_TRUE(ItemMover::copyItem(from_, to_, &error)) << error.toStdString();
  EXPECT_EQ(test::tree(to_), before);
  EXPECT_EQ(test::tree(from_), before);
  EXPECT_FALSE(QFileInfo::exists(to_ + QStringLiteral(".partial")));

  // The extra file makes the destination differ from the source, so a refused call that still
  // merged or replaced anything would show in the picture.
  test::FakeNoteFiles::put(to_ + QStringLiteral("/mine"), "x");
  const auto taken = test::tree(to_);
  EXPECT_FALSE(ItemMover::copyItem(from_, to_, &error));
  EXPECT_FALSE(ItemMover::moveItem(from_, to_, &error));
  EXPECT_EQ(test::tree(to_), taken);
  EXPECT_EQ(test::tree(from_), before);
}

TEST_F(ItemMoverTest, FailedCopyLeavesNothingAndTheNextOneSucceeds) {
  const auto before = test::tree(from_);
  {
    // With the default EIO only the destination path is matched, and "/to" is also part of
    // "/to.partial" and of paths below it.
    test::FailingRename failing("/to");  // every rename into the copy, as on a full disk
    ScopedFileSystem scoped(failing);
    QString error;
    EXPECT_FALSE(ItemMover::copyItem(from_, to_, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_FALSE(ItemMover::exists(to_));
  EXPECT_FALSE(ItemMover::exists(to_ + QStringLiteral(".partial")));
  // A half copy left by a crash is replaced.
  test::FakeNoteFiles::put(to_ + QStringLiteral(".partial/Firefox/junk"), "j");
  EXPECT_TRUE(ItemMover::copyItem(from_, to_, nullptr));
  EXPECT_EQ(test::tree(to_), before);
  EXPECT_FALSE(ItemMover::exists(to_ + QStringLiteral(".partial")));
}

TEST_F(ItemMoverTest, UnreadableEntriesAreLeftOutOfACopyButStopAMove) {
  const QString fifo = from_ + QStringLiteral("/gedit/pipe");
  // Opening a FIFO for reading normally blocks until a writer appears, so a copier that took it
  // for a plain file would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  test::LogCapture log;
  QStringList skipped;
  EXPECT_TRUE(ItemMover::copyItem(from_, to_, nullptr, &skipped));
  EXPECT_EQ(skipped, QStringList{fifo});
  EXPECT_TRUE(QFileInfo::exists(to_ + QStringLiteral("/gedit/home/ann/b.txt.rtfd")));
  EXPECT_FALSE(ItemMover::exists(to_ + QStringLiteral("/gedit/pipe")));

  // Across file systems a move copies first; with a part it cannot read, nothing moves.
  const QString target = root_ + QStringLiteral("/moved");
  // With EXDEV the marker is matched against the source path too, so renaming "/from/gedit" fails,
  // while renames between paths beginning with "/moved" still work.
  test::FailingRename crossDevice("/from", EXDEV);
  ScopedFileSystem scoped(crossDevice);
  QString error;
  EXPECT_FALSE(ItemMover::moveItem(from_ + QStringLiteral("/gedit"), target, &error));
  EXPECT_FALSE(ItemMover::exists(target));
  EXPECT_TRUE(ItemMover::exists(fifo));
  ASSERT_TRUE(QFile::remove(fifo));
  // Taken before the move, since the source is gone afterwards.
  const auto package = test::tree(from_ + QStringLiteral("/gedit"));
  EXPECT_TRUE(ItemMover::moveItem(from_ + QStringLiteral("/gedit"), target, &error)) << error.toStdString();
  EXPECT_EQ(test::tree(target), package);
  EXPECT_FALSE(ItemMover::exists(from_ + QStringLiteral("/gedit")));
}

}  // namespace
}  // namespace quillet
