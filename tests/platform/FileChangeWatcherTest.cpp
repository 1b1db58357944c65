/*
 * Runs a FileChangeWatcher on a temporary folder and reads its events after each change. Watches
 * of one folder share an id and are counted, so each watch() needs its own unwatch(). readEvents()
 * returns false when changes may have been lost, and true with an empty list when nothing
 * happened.
 */
#include "platform/foundation/FileChangeWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// Collects the entry names reported for one watch, each once and in order of first appearance,
// since writing a file can cause several events for the same name.
QList<QByteArray> namesIn(const std::vector<FileChangeWatcher::Event>& events, int watch) {
  QList<QByteArray> names;
  for (const auto& e : events)
    if (e.watch == watch && !e.folderGone && !names.contains(e.name)) names << e.name;
  return names;
}

TEST(FileChangeWatcherTest, ReportsChangedEntriesAndTheFolderGoingUntilTheLastUnwatch) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("notes");
  QDir().mkpath(folder);
  FileChangeWatcher watcher;
  ASSERT_TRUE(watcher.isAvailable());
  const int id = watcher.watch(QFile::encodeName(folder));
  ASSERT_GE(id, 0);
  EXPECT_EQ(watcher.watch(QFile::encodeName(folder)), id);
  EXPECT_EQ(watcher.watch(QFile::encodeName(dir.filePath("missing"))), -1);

  std::vector<FileChangeWatcher::Event> events;
  ASSERT_TRUE(watcher.readEvents(events));
  EXPECT_TRUE(events.empty());
  test::writeFile(folder + "/a", "x");
  // A rename is reported under both names, so a, already seen from the write, is followed by b.
  QFile(folder + "/a").rename(folder + "/b");
  ASSERT_TRUE(watcher.readEvents(events));
  EXPECT_EQ(namesIn(events, id), (QList<QByteArray>{"a", "b"}));

  // Watched twice: still watched after one unwatch.
  watcher.unwatch(id);
  // Without this, names from the previous read could be mistaken for new ones.
  events.clear();
  test::writeFile(folder + "/c", "x");
  ASSERT_TRUE(watcher.readEvents(events));
  EXPECT_EQ(namesIn(events, id), QList<QByteArray>{"c"});

  events.clear();
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(watcher.readEvents(events));
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.watch == id && e.folderGone; }));
  watcher.unwatch(id);  // already dropped by the system: harmless
}

TEST(FileChangeWatcherTest, AnUnavailableWatcherWatchesNothingAndReportsChangesLost) {
  // The switch is read while the watcher is constructed, so it can be turned back at once: this
  // watcher stays unavailable and later ones are not affected.
  FileChangeWatcher::setUnavailableForTesting(true);
  FileChangeWatcher watcher;
  FileChangeWatcher::setUnavailableForTesting(false);
  QTemporaryDir dir;
  EXPECT_FALSE(watcher.isAvailable());
  EXPECT_EQ(watcher.watch(QFile::encodeName(dir.path())), -1);
  std::vector<FileChangeWatcher::Event> events;
  EXPECT_FALSE(watcher.readEvents(events));
}

}  // namespace
}  // namespace quillet
