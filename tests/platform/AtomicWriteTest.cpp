#include "platform/foundation/AtomicWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "platform/foundation/FileSystem.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using Members = std::map<QString, QByteArray>;

// Fails (or, in crash mode, stops everything at) the system call numbered `failAt`. Writes are
// short on purpose, so that a failing write always comes after part of the data went out.
class FaultyFileSystem : public FileSystem {
 public:
  struct Crash {};
  int failAt = 0;
  bool crash = false;
  int exchangeErrno = 0;  // non-zero: the file system cannot swap two paths
  int calls = 0;
  bool exchanged = false;
  bool failedFolderClose = false;
  std::set<int> folderFds;

  int open(const char* path, int flags, mode_t mode) override {
    if (!step()) return -1;
    const int fd = FileSystem::open(path, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY)) folderFds.insert(fd);
    return fd;
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    const size_t part = std::max<size_t>(1, size / 2);
    if (!step()) {
      FileSystem::write(fd, data, part);  // half-way through, then the disk is full
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::write(fd, data, part);
  }
  int fdatasync(int fd) override { return step() ? FileSystem::fdatasync(fd) : -1; }
  int fsync(int fd) override { return step() ? FileSystem::fsync(fd) : -1; }
  int close(int fd) override {
    const bool folder = folderFds.erase(fd) > 0;
    if (!step()) {
      // Closing a folder opened only to sync it loses nothing, so the write may still succeed.
      failedFolderClose = folder;
      FileSystem::close(fd);
      errno = EIO;
      return -1;
    }
    return FileSystem::close(fd);
  }
  int rename(const char* from, const char* to) override { return step() ? FileSystem::rename(from, to) : -1; }
  int renameExchange(const char* a, const char* b) override {
    if (exchangeErrno) {
      errno = exchangeErrno;
      return -1;
    }
    if (!step()) return -1;
    const int rc = FileSystem::renameExchange(a, b);
    exchanged = exchanged || rc == 0;
    return rc;
  }
  int mkdir(const char* path, mode_t mode) override { return step() ? FileSystem::mkdir(path, mode) : -1; }

 private:
  bool step() {
    if (++calls != failAt) return true;
    if (crash) throw Crash{};
    errno = EIO;
    return false;
  }
};

// What is at `path`, as text: "none", "file:<bytes>" or "package:<name>=<bytes>;...".
QString describeItem(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("none");
  if (info.isFile()) return QStringLiteral("file:") + QString::fromUtf8(test::readFile(path));
  QString out = QStringLiteral("package:");
  for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    out += name + QLatin1Char('=') + QString::fromUtf8(test::readFile(path + QLatin1Char('/') + name)) + QLatin1Char(';');
  }
  return out;
}

QString describeMembers(const Members& members) {
  QString out = QStringLiteral("package:");
  for (const auto& [name, bytes] : members) out += name + QLatin1Char('=') + QString::fromUtf8(bytes) + QLatin1Char(';');
  return out;
}

// Entries of `folder` other than `keep`: temporary or set-aside items a failed write left behind.
QStringList strays(const QString& folder, const QString& keep) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.removeAll(keep);
  return names;
}

ino_t inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

enum class Before { Nothing, File, Package };
enum class Write { File, Package };

struct Case {
  const char* label;
  Before before;
  Write write;
  bool canExchange;
};

const Members kOldMembers{{"TXT.rtf", "old rich text"}, {"picture.png", "old picture"}};
const Members kNewMembers{{"TXT.rtf", "new rich text, a good deal longer than the old one"}};
const QByteArray kNewFile = "new plain content that takes several short writes to go out";

void prepare(const QString& dest, Before before) {
  if (before == Before::File) test::writeFile(dest, "old plain content");
  if (before == Before::Package) {
    for (const auto& [name, bytes] : kOldMembers) test::writeFile(dest + QLatin1Char('/') + name, bytes);
  }
}

bool run(const QString& dest, Write write, QString* error) {
  return write == Write::File ? AtomicWrite::writeFile(dest, kNewFile, error)
                              : AtomicWrite::writePackage(dest, kNewMembers, error);
}

QString expectedNew(Write write) {
  return write == Write::File ? QStringLiteral("file:") + QString::fromUtf8(kNewFile) : describeMembers(kNewMembers);
}

const Case kCases[] = {
    {"file over nothing", Before::Nothing, Write::File, true},
    {"file over file", Before::File, Write::File, true},
    {"file over package", Before::Package, Write::File, true},
    {"file over package, no exchange", Before::Package, Write::File, false},
    {"package over nothing", Before::Nothing, Write::Package, true},
    {"package over file", Before::File, Write::Package, true},
    {"package over package", Before::Package, Write::Package, true},
    {"package over file, no exchange", Before::File, Write::Package, false},
    {"package over package, no exchange", Before::Package, Write::Package, false},
};

// One run of a case, in a fresh folder, with the system call numbered `failAt` faulty.
struct Attempt {
  Attempt(const Case& c, int failAt, bool crash) : dest(dir.path() + QStringLiteral("/note.rtfd")) {
    prepare(dest, c.before);
    old = describeItem(dest);
    fs.failAt = failAt;
    fs.crash = crash;
    fs.exchangeErrno = c.canExchange ? 0 : EINVAL;
  }
  QString now() const { return describeItem(dest); }
  // Runs the write in crash mode: whether the process "died" at the faulty step.
  bool crashes(const Case& c) {
    ScopedFileSystem scope(fs);
    try {
      run(dest, c.write, nullptr);
    } catch (const FaultyFileSystem::Crash&) {
      return true;
    }
    return false;
  }
  QStringList leftovers() const { return strays(dir.path(), QStringLiteral("note.rtfd")); }

  QTemporaryDir dir;
  QString dest;
  QString old;
  FaultyFileSystem fs;
};

// Every system call of every kind of replacement fails in turn: the call reports the failure,
// the destination keeps its old content whole, and nothing is left beside it.
TEST(AtomicWrite, AFailureAtAnyStepLeavesTheOldContentAndNoLeftovers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE(failAt);
      Attempt attempt(c, failAt, false);
      QString error;
      bool ok = false;
      {
        ScopedFileSystem scope(attempt.fs);
        ok = run(attempt.dest, c.write, &error);
      }
      const QString now = attempt.now();
      if (attempt.fs.calls < failAt) {  // no step left to fail: the write went through
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(now, expectedNew(c.write));
        EXPECT_EQ(attempt.leftovers(), QStringList());
        break;
      }
      if (attempt.fs.failedFolderClose) {
        EXPECT_EQ(now, expectedNew(c.write));
      } else {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.isEmpty());
      }
      // Syncing the folder comes after the new content is in place; any earlier failure keeps the old.
      if (now != attempt.old) {
        EXPECT_EQ(now, expectedNew(c.write));
      }
      EXPECT_EQ(attempt.leftovers(), QStringList());
    }
  }
}

// The process dies at any step (nothing after it runs, no clean-up): the destination holds the
// old or the new content, never a mix, and never nothing when there was something.
TEST(AtomicWrite, ACrashAtAnyStepLeavesOldOrNewContent) {
  for (const Case& c : kCases) {
    if (!c.canExchange) continue;  // without a swap a folder cannot be replaced in one step
    SCOPED_TRACE(c.label);
    for (int failAt = 1;; ++failAt) {
      SCOPED_TRACE(failAt);
      Attempt attempt(c, failAt, true);
      const bool crashed = attempt.crashes(c);
      const QString now = attempt.now();
      EXPECT_TRUE(now == attempt.old || now == expectedNew(c.write)) << now.toStdString();
      if (!crashed) break;
    }
  }
}

void makeOlder(const QString& path, int seconds) {
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  const timespec times[2] = {{st.st_mtime - seconds, 0}, {st.st_mtime - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// What a crash at any step leaves beside the item is swept away (while fresh, only when the item is
// being deleted; once stale, at any start), and the item itself is never touched. Only an item left
// aside by a replacement that could not swap is kept with its temporary: the two are all there is.
TEST(AtomicWrite, WhatACrashLeftIsSweptWithoutTouchingTheItem) {
  for (const bool deleting : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.label);
      for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        Attempt attempt(c, failAt, true);
        if (!attempt.crashes(c)) break;
        const QString item = attempt.now();
        const QStringList left = attempt.leftovers();
        const bool aside = !left.filter(QStringLiteral(".old-")).isEmpty();
        if (deleting) {
          AtomicWrite::removeTemporariesOf(attempt.dest);
        } else {
          EXPECT_EQ(AtomicWrite::removeStaleTemporaries(attempt.dir.path()), 0);  // a save may still own them
          EXPECT_EQ(attempt.leftovers(), left);
          for (const QString& name : left) makeOlder(attempt.dir.path() + QLatin1Char('/') + name, 120);
          AtomicWrite::removeStaleTemporaries(attempt.dir.path());
        }
        EXPECT_EQ(attempt.now(), item);
        EXPECT_EQ(attempt.leftovers(), aside ? left : QStringList());
      }
    }
  }
}

// The start-up sweep goes down every folder, but not through links, and takes only the names that
// writes give their temporaries.
TEST(AtomicWrite, TheSweepTakesOnlyStaleTemporariesBelowTheFolder) {
  QTemporaryDir dir;
  QTemporaryDir elsewhere;
  const QString root = dir.path();
  struct Entry {
    QString path;
    bool folder;
    bool stale;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {root + "/.note.rtfd.tmp-1x2y3z", false, true, true},
      {root + "/App/deep/er/.note.rtfd.tmp-abc", true, true, true},  // a package being written
      {root + "/App/.fresh.rtfd.tmp-abc", false, false, false},       // a save may own it
      {root + "/App/note.rtfd/.TXT.rtf.tmp-abc", false, true, true},
      {root + "/App/.hidden", false, true, false},
      {root + "/App/.note.rtfd.tmp-", false, true, false},
      {root + "/App/.note.rtfd.tmp-ABC", false, true, false},
      {root + "/App/note.rtfd.tmp-abc", false, true, false},
      {root + "/App/.note.rtfd.bak-abc", false, true, false},
      {root + "/App/note.rtfd/TXT.rtf", false, true, false},
      {elsewhere.path() + "/.linked.rtfd.tmp-abc", false, true, false},
  };
  for (const Entry& e : entries) {
    if (e.folder) {
      test::writeFile(e.path + "/TXT.rtf", "unfinished");
    } else {
      test::writeFile(e.path, "old text");
    }
    if (e.stale) makeOlder(e.path, 3600);
  }
  ASSERT_TRUE(QFile::link(elsewhere.path(), root + "/App/link"));
  EXPECT_EQ(AtomicWrite::removeStaleTemporaries(root), 3);
  for (const Entry& e : entries) EXPECT_EQ(QFileInfo::exists(e.path), !e.removed) << e.path.toStdString();
  EXPECT_EQ(AtomicWrite::removeStaleTemporaries(root + "/missing"), 0);
}

// A save whose package keeps its members, all but one unchanged, replaces that member inside the
// package folder; anything more, and the whole package is replaced. Either way a failure or a crash at
// any step leaves the old package or the new one, and a failure leaves nothing beside it.
TEST(AtomicWrite, APackageWithOneChangedMemberIsUpdatedInPlaceAllOrNothing) {
  const Members picture{{"TXT.rtf", "old rich text"}, {"picture.png", "the picture"}};
  struct MemberCase {
    const char* label;
    Members before;
    Members after;
    bool inPlace;
  };
  const MemberCase cases[] = {
      {"text changed", picture, {{"TXT.rtf", "new rich text, a good deal longer"}, {"picture.png", "the picture"}}, true},
      {"nothing changed", picture, picture, true},
      {"text and picture changed", picture, {{"TXT.rtf", "new rich text"}, {"picture.png", "another picture"}}, false},
      {"a stray member", {{"TXT.rtf", "old rich text"}, {".stray", "x"}}, {{"TXT.rtf", "new rich text"}}, false},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir reference;  // what the new package looks like, listed as describeItem lists it
    for (const auto& [name, bytes] : c.after) test::writeFile(reference.filePath(QStringLiteral("p/")) + name, bytes);
    const QString expected = describeItem(reference.filePath(QStringLiteral("p")));
    for (const bool crash : {false, true}) {
      SCOPED_TRACE(crash ? "crash" : "failure");
      for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        QTemporaryDir dir;
        const QString dest = dir.path() + QStringLiteral("/note.rtfd");
        for (const auto& [name, bytes] : c.before) test::writeFile(dest + QLatin1Char('/') + name, bytes);
        const QString old = describeItem(dest);
        const ino_t folder = inode(dest);
        FaultyFileSystem fs;
        fs.failAt = failAt;
        fs.crash = crash;
        bool ok = false;
        bool crashed = false;
        QString error;
        {
          ScopedFileSystem scope(fs);
          try {
            ok = AtomicWrite::writePackage(dest, c.after, &error);
          } catch (const FaultyFileSystem::Crash&) {
            crashed = true;
          }
        }
        const QString now = describeItem(dest);
        EXPECT_TRUE(now == old || now == expected) << now.toStdString();
        if (c.inPlace) {
          EXPECT_FALSE(fs.exchanged);
        }
        const bool done = fs.calls < failAt;
        if (crash) {
          if (!crashed) break;
          continue;
        }
        EXPECT_EQ(strays(dir.path(), QStringLiteral("note.rtfd")), QStringList());
        if (done) {
          EXPECT_TRUE(ok) << error.toStdString();
          EXPECT_EQ(now, expected);
          if (c.inPlace) {
            EXPECT_EQ(inode(dest), folder);  // the same folder, not a replacement
          }
          break;
        }
        if (!fs.failedFolderClose) {
          EXPECT_FALSE(ok);
        }
      }
    }
  }
}

TEST(AtomicWrite, FoldersAreSwappedInOneStepWhereTheFileSystemCan) {
  QTemporaryDir dir;
  const QString dest = dir.path() + QStringLiteral("/note.rtfd");
  prepare(dest, Before::Package);
  FaultyFileSystem fs;  // fails nothing
  {
    ScopedFileSystem scope(fs);
    ASSERT_TRUE(AtomicWrite::writePackage(dest, kNewMembers));
  }
  if (!fs.exchanged) GTEST_SKIP() << "the temporary folder's file system cannot swap two paths";
  EXPECT_EQ(describeItem(dest), describeMembers(kNewMembers));
  EXPECT_EQ(strays(dir.path(), QStringLiteral("note.rtfd")), QStringList());
}

// Names that use all 255 bytes a file system allows still get their temporary sibling.
TEST(AtomicWrite, WritesUnderTheLongestFileName) {
  QTemporaryDir dir;
  const QString name = QString(125, QChar(0x00E9)) + QStringLiteral("12345");  // 255 bytes of UTF-8
  ASSERT_EQ(name.toUtf8().size(), 255);
  for (const bool package : {false, true}) {
    const QString dest = dir.path() + QLatin1Char('/') + name;
    QString error;
    const bool ok = package ? AtomicWrite::writePackage(dest, kNewMembers, &error)
                            : AtomicWrite::writeFile(dest, kNewFile, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(describeItem(dest), package ? describeMembers(kNewMembers) : expectedNew(Write::File));
  }
}

TEST(AtomicWrite, RefusesPackageMemberNamesThatLeaveThePackage) {
  QTemporaryDir dir;
  const QString dest = dir.path() + QStringLiteral("/note.rtfd");
  prepare(dest, Before::Package);
  const QString old = describeItem(dest);
  for (const char* bad : {"", ".", "..", "../escape", "sub/file"}) {
    SCOPED_TRACE(bad);
    QString error;
    EXPECT_FALSE(AtomicWrite::writePackage(dest, {{QString::fromUtf8(bad), "x"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(describeItem(dest), old);
  }
  EXPECT_EQ(strays(dir.path(), QStringLiteral("note.rtfd")), QStringList());
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/escape")));
}

TEST(AtomicWrite, AMissingFolderIsReportedNotCreated) {
  QTemporaryDir dir;
  const QString dest = dir.path() + QStringLiteral("/missing/note.rtf");
  QString error;
  EXPECT_FALSE(AtomicWrite::writeFile(dest, kNewFile, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
}

}  // namespace
}  // namespace quillet
