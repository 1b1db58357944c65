#include "store/NoteTextCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileChangeWatcher.h"
#include "platform/text/RTFWriter.h"

namespace quillet {
namespace {

QByteArray rtf(const QString& text) { return RTFWriter::write(AttributedString(text)); }

// Writes over the bytes of the existing file, keeping the file itself, as another program's
// editor may do.
void writeInPlace(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate)) << path.toStdString();
  f.write(rtf(text));
}

class NoteTextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }
  QString text(NoteTextCache& cache, const QString& path) {
    cache.beginPass();
    const QString found = (hint_ ? cache.textAt(path, "test", *hint_) : cache.textAt(path, "test")).plain;
    cache.endPass();
    return found;
  }
  QTemporaryDir root_;
  NoteTextCache::Hint* hint_ = nullptr;  // where set, every look-up goes through it
};

enum class Start { File, Package };

// A row of the table: the form the note starts in, the change made to it and the text the next
// pass has to read. The change is given the note's path and also the root of the folder tree, for
// rows that alter a folder further up.
struct Change {
  const char* what;
  Start start;
  std::function<void(const QString& note, const QString& root)> change;
  QString expected;  // empty: nothing there any more
  // Comparing file times cannot tell two writes of one size apart within the clock's tick.
  bool watchedOnly = false;
};

TEST_F(NoteTextCacheTest, AChangeMadeBehindTheCachesBackIsReadAtTheNextPass) {
  const Change changes[] = {
      {"file written in place, same size", Start::File, [](auto& p, auto&) { writeInPlace(p, "melon"); }, "melon", true},
      {"file written in place", Start::File, [](auto& p, auto&) { writeInPlace(p, "melons!"); }, "melons!"},
      {"file replaced by our writer", Start::File,
       [](auto& p, auto&) { ASSERT_TRUE(AtomicWrite::writeFile(p, rtf("pear"))); }, "pear"},
      {"file replaced by a package", Start::File,
       [](auto& p, auto&) { ASSERT_TRUE(AtomicWrite::writePackage(p, {{"TXT.rtf", rtf("packed")}})); }, "packed"},
      {"package text written in place, same size", Start::Package,
       [](auto& p, auto&) { writeInPlace(p + "/TXT.rtf", "melon"); }, "melon", true},
      {"package text written in place", Start::Package,
       [](auto& p, auto&) { writeInPlace(p + "/TXT.rtf", "a melon"); }, "a melon"},
      {"package replaced by our writer", Start::Package,
       [](auto& p, auto&) { ASSERT_TRUE(AtomicWrite::writePackage(p, {{"TXT.rtf", rtf("new one")}})); }, "new one"},
      {"file removed", Start::File, [](auto& p, auto&) { ASSERT_TRUE(QFile::remove(p)); }, ""},
      {"package removed", Start::Package, [](auto& p, auto&) { ASSERT_TRUE(QDir(p).removeRecursively()); }, ""},
      {"file renamed away", Start::File, [](auto& p, auto&) { ASSERT_TRUE(QFile::rename(p, p + ".old")); }, ""},
      {"another file renamed onto it", Start::File,
       [](auto& p, auto&) {
         test::writeFile(p + ".new", rtf("renamed in"));
         ASSERT_EQ(std::rename(QFile::encodeName(p + ".new"), QFile::encodeName(p)), 0);
       },
       "renamed in"},
      {"its folder renamed away and another put in its place", Start::File,
       [](auto& p, auto&) {
         const QString folder = QFileInfo(p).absolutePath();
         ASSERT_TRUE(QDir().rename(folder, folder + ".old"));
         test::writeFile(p, rtf("other folder"));
       },
       "other folder"},
      {"a folder further up renamed away", Start::File,
       [](auto&, auto& root) { ASSERT_TRUE(QDir().rename(root + "/a", root + "/gone")); }, ""},
  };
  for (const bool watched : {true, false}) {
    FileChangeWatcher::setUnavailableForTesting(!watched);
    for (const Change& c : changes) {
      if (c.watchedOnly && !watched) continue;
      for (const bool hinted : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (watched ? ", watched" : ", checked by file times") + (hinted ? ", hinted" : ""));
        NoteTextCache::Hint hint;
        hint_ = hinted ? &hint : nullptr;
        QTemporaryDir dir;
        const QString root = dir.path(), note = root + "/a/b/c/note";
        QDir().mkpath(root + "/a/b/c");
        switch (c.start) {
          case Start::File: test::writeFile(note, rtf("apple")); break;
          case Start::Package: ASSERT_TRUE(AtomicWrite::writePackage(note, {{"TXT.rtf", rtf("apple")}})); break;
        }
        NoteTextCache cache;
        ASSERT_EQ(text(cache, note), "apple");
        ASSERT_EQ(text(cache, note), "apple");  // from the cache
        c.change(note, root);
        EXPECT_EQ(text(cache, note), c.expected);
        // And what was read again is kept and followed in turn.
        if (!c.expected.isEmpty()) {
          EXPECT_EQ(text(cache, note), c.expected);
          ASSERT_TRUE(AtomicWrite::writeFile(note, rtf("last")));
          EXPECT_EQ(text(cache, note), "last");
        }
      }
    }
  }
  FileChangeWatcher::setUnavailableForTesting(false);
  hint_ = nullptr;
}

// A note file is never read through a link, neither at first nor after its target changed.
TEST_F(NoteTextCacheTest, ANoteThatIsALinkIsNotFollowed) {
  const QString target = root_.filePath("elsewhere/target.rtf"), note = root_.filePath("note");
  test::writeFile(target, rtf("apple"));
  ASSERT_TRUE(QFile::link(target, note));
  NoteTextCache cache;
  EXPECT_EQ(text(cache, note), "");
  // The target is written without touching the link, so a cache that followed links would now
  // return the new text.
  writeInPlace(target, "far away");
  EXPECT_EQ(text(cache, note), "");
}

TEST_F(NoteTextCacheTest, EntriesNotLookedUpInAPassAreDroppedAndMissingFilesAreNotKept) {
  const QString a = root_.filePath("a"), b = root_.filePath("b");
  test::writeFile(a, rtf("one"));
  test::writeFile(b, rtf("two"));
  NoteTextCache cache;
  cache.beginPass();
  EXPECT_EQ(cache.textAt(a, "test").plain, "one");
  EXPECT_EQ(cache.textAt(b, "test").plain, "two");
  EXPECT_TRUE(cache.textAt(root_.filePath("none"), "test").plain.isEmpty());
  EXPECT_TRUE(cache.textAt(QString(), "test").plain.isEmpty());
  // A hint taken for one path does not answer for another.
  NoteTextCache::Hint hint;
  EXPECT_EQ(cache.textAt(a, "test", hint).plain, "one");
  EXPECT_EQ(cache.textAt(b, "test", hint).plain, "two");
  EXPECT_TRUE(cache.textAt(QString(), "test", hint).plain.isEmpty());
  cache.endPass();
  EXPECT_EQ(cache.size(), 2);
  EXPECT_EQ(text(cache, b), "two");
  EXPECT_EQ(cache.size(), 1);
  // A dropped entry's watches went with it: a note there now is read, not answered from memory.
  ASSERT_TRUE(QFile::remove(a));
  test::writeFile(a, rtf("three"));
  EXPECT_EQ(text(cache, a), "three");
}

}  // namespace
}  // namespace quillet
