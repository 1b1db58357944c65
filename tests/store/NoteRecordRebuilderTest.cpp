/*
 * Checks that records can be rebuilt from the note files alone. Each test lays out files in the
 * storage folders, runs the rebuilder on a store in a temporary folder, and compares the records
 * with what the file paths imply. The returned report is checked with them, as it counts the
 * records added and lists the files that got none. Pictures of the files taken before and after
 * show that a rebuild leaves them untouched.
 */
#include "store/NoteRecordRebuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "FixtureApplications.h"
#include "RecordTestSupport.h"
#include "platform/store/ObjectStore.h"
#include "store/Note.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

class NoteRecordRebuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::removeDefaultStore();
    // Opened with the same schemas as the app's store, since both Quillet and Note records are
    // written, but in a folder of the test's own so that it starts empty.
    store_ = ObjectStore::open(dir_.filePath("store.sqlite"), RecordStore::schemas());
    ASSERT_TRUE(store_);
  }
  // cleanPath drops a trailing slash, so paths built by appending "/..." have no double slash and
  // can be compared as strings with the reported ones.
  static QString quillets() { return QDir::cleanPath(URLProvider::quilletStorageURL().toLocalFile()); }
  static QString notes() { return QDir::cleanPath(URLProvider::noteStorageURL().toLocalFile()); }
  // A note file as the editor leaves it: one RTF file, or a package holding TXT.rtf.
  static QString put(const QString& path, bool package = false) {
    // The text contains the file's own path, so files that were swapped or overwritten would
    // differ. For a package the folder's path is returned, not that of TXT.rtf, because records
    // and reports name the folder.
    test::writeFile(package ? path + "/TXT.rtf" : path, "{\\rtf1 text of " + path.toUtf8() + "}");
    return path;
  }
  std::set<std::pair<QString, QString>> storedPairs() const {
    std::set<std::pair<QString, QString>> pairs;
    for (const auto& q : store_->objects<Quillet>()) pairs.emplace(q->appBundleID(), q->docID());
    return pairs;
  }
  // Every file under the storage folder with its bytes, to show that nothing was written.
  static std::map<QString, QByteArray> filesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      files[path] = test::readFile(path);
    }
    return files;
  }

  test::FixtureApplications apps_;
  QTemporaryDir dir_;
  std::shared_ptr<ObjectStore> store_;
};

// Both layouts, packages and single files, an application that is gone but named by its
// application note, and a file that nothing places.
TEST_F(NoteRecordRebuilderTest, RecordsComeBackFromBothLayoutsAndUnplaceableFilesAreLogged) {
  const QString q = quillets();
  // An application note sits in a folder named by the bundle identifier, and its record has that
  // identifier as docID too.
  put(q + "/Safari/com.apple.Safari/ Note.rtfd", true);
  put(q + "/Safari/http:  example.com a b?x=1.rtfd");
  put(q + "/TextEdit/home/ann/list.txt/ Note.rtfd", true);
  put(q + "/TextEdit/home/ann/My list.txt.rtfd");
  // "%23" is the percent-encoded "#". If file names were decoded as URLs, this note and the next
  // would end up with the same docID.
  put(q + "/TextEdit/home/ann/C#.txt/ Note.rtfd");
  put(q + "/TextEdit/home/ann/C%23.txt/ Note.rtfd");
  put(q + "/TextEdit/home/ann/r\u00e9sum\u00e9.txt.rtfd");
  put(q + "/TextEdit/home/ann/.hidden/ Note.rtfd");
  put(q + "/TextEdit/home/ann/.list.txt.tmp-3k2j");  // left by an interrupted save: no note
  put(q + "/Preview/file:   home ann scan.pdf.rtfd");
  // This application note supplies the bundle identifier for the "Gone" folder, which is how
  // /tmp/report below it can be placed. "Vanished" has no such note, so its file stays unplaced.
  put(q + "/Gone/org.example.Gone/ Note.rtfd");
  put(q + "/Gone/tmp/report/ Note.rtfd");
  const QString lost = put(q + "/Vanished/tmp/y/ Note.rtfd");
  // A path the layout would have written as "plain/ Note.rtfd".
  const QString odd = put(q + "/TextEdit/home/ann/plain.rtfd");
  const auto before = filesUnder(URLProvider::appStorageURL().toLocalFile());

  test::LogCapture log;
  const auto report = NoteRecordRebuilder(*store_).rebuild();

  const std::set<std::pair<QString, QString>> expected{
      {"com.apple.Safari", "com.apple.Safari"},
      {"com.apple.Safari", "http://example.com/a/b?x=1"},
      {"com.apple.TextEdit", "/home/ann/list.txt"},
      {"com.apple.TextEdit", "/home/ann/My list.txt"},
      {"com.apple.TextEdit", "/home/ann/C#.txt"},
      {"com.apple.TextEdit", "/home/ann/C%23.txt"},
      {"com.apple.TextEdit", QStringLiteral("/home/ann/r\u00e9sum\u00e9.txt")},
      {"com.apple.TextEdit", "/home/ann/.hidden"},
      {"com.apple.Preview", "file:///home/ann/scan.pdf"},
      {"org.example.Gone", "org.example.Gone"},
      {"org.example.Gone", "/tmp/report"},
  };
  EXPECT_EQ(storedPairs(), expected);
  // The set would hide duplicates, so the number added is compared as well: 11 pairs, 11 records.
  EXPECT_EQ(report.contextNotes, int(expected.size()));
  // The lists are compared in order, so the file under "TextEdit" must be reported before the one
  // under "Vanished".
  EXPECT_EQ(report.unplaced, (QStringList{odd, lost}));
  EXPECT_TRUE(log.contains(lost.toStdString()));
  // Each record leads to the file it was made from.
  for (const auto& note : store_->objects<Quillet>()) {
    // Goes the other way, from identifiers to path. A record for /home/ann/plain would fail here,
    // as it leads to "plain/ Note.rtfd" and not to the "plain.rtfd" on disk.
    const auto location = RTFFileManager::shared().fileURLFor(note->appBundleID(), note->docID());
    ASSERT_TRUE(location);
    EXPECT_TRUE(QFileInfo::exists(location->toLocalFile())) << location->toLocalFile().toStdString();
  }
  EXPECT_EQ(filesUnder(URLProvider::appStorageURL().toLocalFile()), before);
}

TEST_F(NoteRecordRebuilderTest, FreeStandingNotesComeBackByTheirFileNames) {
  const QString welcome = put(notes() + "/Welcome.rtfd", true);
  const QString shopping = put(notes() + "/Shopping <!1700000000.0>.rtfd");
  put(notes() + "/.Shopping <!1700000000.0>.rtfd.tmp-x1");
  put(notes() + "/readme.txt");
  const auto before = filesUnder(notes());

  const auto report = NoteRecordRebuilder(*store_).rebuild();

  std::map<QString, QString> byName;
  for (const auto& note : store_->objects<Note>()) {
    byName[note->name()] = note->filePath();
    EXPECT_TRUE(note->creationDate().isValid());
  }
  // Only ".rtfd" is cut from the file name; the stamp stays part of the note's name.
  EXPECT_EQ(byName, (std::map<QString, QString>{{"Welcome", welcome}, {"Shopping <!1700000000.0>", shopping}}));
  EXPECT_EQ(report.freeStandingNotes, 2);
  // The temporary file and readme.txt are passed over without being reported, as they are not note
  // files.
  EXPECT_TRUE(report.unplaced.isEmpty());
  EXPECT_EQ(filesUnder(notes()), before);
}

// Run again, or over records that are there already, it adds nothing twice.
TEST_F(NoteRecordRebuilderTest, RecordsThatExistAreNotAddedAgain) {
  put(quillets() + "/TextEdit/home/ann/list.txt/ Note.rtfd");
  put(notes() + "/Welcome.rtfd", true);
  EXPECT_EQ(NoteRecordRebuilder(*store_).rebuild().contextNotes, 1);
  // A second object, so what is already there must be recognised from the store. The counts tell
  // what was added, not what was found: 1 first, then 0.
  const auto again = NoteRecordRebuilder(*store_).rebuild();
  EXPECT_EQ(again.contextNotes, 0);
  EXPECT_EQ(again.freeStandingNotes, 0);
  EXPECT_EQ(store_->count(Quillet::schema()), 1);
  EXPECT_EQ(store_->count(Note::schema()), 1);
}

TEST_F(NoteRecordRebuilderTest, AStoreThatRefusesTheRecordsLeavesTheFilesUnplaced) {
  const QString file = put(quillets() + "/TextEdit/home/ann/list.txt/ Note.rtfd");
  store_->setWriteFailureForTesting(QStringLiteral("disk full"));
  const auto report = NoteRecordRebuilder(*store_).rebuild();
  EXPECT_EQ(report.contextNotes, 0);
  // The path itself could be placed, as the test above shows. A file is listed here whenever no
  // record could be made for it, so a refused write does not go unnoticed.
  EXPECT_EQ(report.unplaced, QStringList{file});
  EXPECT_EQ(store_->count(Quillet::schema()), 0);
}

}  // namespace
}  // namespace quillet
