#include "store/QuilletBrowserDataMigrator.h"

#include <gtest/gtest.h>

#include "store/ItemMover.h"
#include "store/NoteManager.h"
#include "store/MigrationFixtures.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"

namespace quillet {
namespace {

using Keys = QuilletBrowserDataMigrator::DefaultsKeys;

QString olderNoteFile(const QString& name) { return RTFFileManager::shared().oldRTFFileURLForNoteWithNamed(name)->toLocalFile(); }
QString noteFile(const QString& name) { return RTFFileManager::shared().rtfFileURLForNoteWithNamed(name)->toLocalFile(); }
QString currentPath() { return URLProvider::databaseFileURL().toLocalFile(); }

// Stands in for the quillet manager: stores one record per pair in the current store.
struct FakeManager {
  QStringList calls;  // "bundle | doc | text"
  bool failing = false;
  // The callback holds a pointer to this object, so the fake has to outlive each migrator that is
  // given it. The fixture keeps it as a member for that reason.
  QuilletBrowserDataMigrator::CreateNote createNote() {
    return [this](const QString& bundleID, const QString& docID, const AttributedString& content) {
      // Recorded before the outcome is decided, so the list also shows calls that were refused or
      // failed.
      calls << bundleID + QStringLiteral(" | ") + docID + QStringLiteral(" | ") + content.string();
      auto q = std::make_shared<Quillet>();
      if (docID.isEmpty()) return std::shared_ptr<Quillet>();
      // This quillet was not added to the store. The migrator therefore cannot take a returned
      // object as proof that the note was saved.
      if (failing) return q;
      const auto store = RecordStore::open(currentPath());
      // A record of the same pair is handed back as it is, so being asked again adds no second
      // one.
      for (const auto& existing : store->objects<Quillet>())
        if (existing->appBundleID() == bundleID && existing->docID() == docID) return existing;
      q->setAppBundleID(bundleID);
      q->setDocID(docID);
      store->write([&] { store->add(q); });
      return q;
    };
  }
};

class QuilletBrowserDataMigratorTest : public test::MigrationTest {
 protected:
  // The older browser edition: two notes (one without its file), two tasks, a list holding them;
  // the older edition: an application note and a document note with their flat files.
  void putOlderData() {
    {
      // Held in this block only, so the test's own handle on the older store is gone before a
      // migrator opens the file.
      auto older = storeAt(URLProvider::oldQLBDatabaseFileURL());
      auto list = std::make_shared<TaskList>();
      list->setId(QStringLiteral("L1"));
      list->setTitle(QStringLiteral("Groceries <!1500000000.0>"));
      ASSERT_TRUE(older->write([&] {
        // The stored path leads nowhere in the test. The file is found by the name of the note, in
        // the older notes folder, and the record gets a new path when it arrives.
        older->add(note("N1", "Plans", "/Users/ann/Library/old/Plans.rtfd"));
        older->add(note("N2", "Lost", "/Users/ann/Library/old/Lost.rtfd"));
        // Belongs to no list, so it arrives only if tasks are moved on their own and not just
        // along with their lists.
        older->add(task("T0", "loose task"));
        list->appendTask(task("T1", "milk", true));
        list->appendTask(task("T2", "bread"));
        older->add(list);
      }));
    }
    put(olderNoteFile(QStringLiteral("Plans")), "{\\rtf plans");
    {
      auto older = storeAt(URLProvider::oldQLDatabaseFileURL());
      ASSERT_TRUE(older->write([&] {
        // The first document identifier equals that of the application, which makes it the
        // application note; the second is a path and makes a document note.
        for (const char* doc : {"org.gnome.gedit", "/home/ann/a.txt"}) {
          auto q = std::make_shared<Quillet>();
          q->setAppBundleID(QStringLiteral("org.gnome.gedit"));
          q->setDocID(QLatin1String(doc));
          older->add(q);
        }
      }));
    }
    for (const char* doc : {"org.gnome.gedit", "/home/ann/a.txt"})
      put(RTFFileManager::shared().oldFileURLForBundleID(QStringLiteral("org.gnome.gedit"), QLatin1String(doc))->toLocalFile(),
          QByteArray("{\\rtf text of ") + doc);
  }

  // What the start-up does, with a migrator of this start.
  void start() {
    // The migrator lives for this one call. What a later start knows about an earlier one comes
    // from the defaults and the files.
    QuilletBrowserDataMigrator migrator(*defaults_, manager_.createNote());
    if (migrator.canMigrate()) migrator.migrate();
  }

  void expectEverythingArrivedOnce() {
    auto store = RecordStore::open(currentPath());
    const auto notes = store->objects<Note>();
    // The note N2 has no file and is left out, so N1 alone is expected.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->id(), QStringLiteral("N1"));
    EXPECT_EQ(notes[0]->name(), QStringLiteral("Plans"));
    EXPECT_EQ(notes[0]->creationDate(), QDateTime::fromSecsSinceEpoch(1500000000));
    // The note opens where the notes folder keeps it, and a rename finds it there.
    EXPECT_EQ(notes[0]->filePath(), noteFile(QStringLiteral("Plans")));
    EXPECT_EQ(QFileInfo(notes[0]->filePath()).absolutePath(), test::pathOf(URLProvider::noteStorageURL()));
    // The leading blank is the one that follows the opening of the fake rich text put into the
    // older file.
    EXPECT_EQ(notes[0]->rawText(), QStringLiteral(" plans"));
    // The file was moved and not copied, so nothing may be left in the older place.
    EXPECT_FALSE(QFileInfo::exists(olderNoteFile(QStringLiteral("Plans"))));

    // These are the loose task and the two in the list. Were the listed ones stored once by the
    // step for tasks and again by the step for lists, the count would be 5.
    EXPECT_EQ(store->count(Task::schema()), 3);
    const auto lists = store->objects<TaskList>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->title(), QStringLiteral("Groceries <!1500000000.0>"));
    ASSERT_EQ(lists[0]->tasks().size(), 2u);
    EXPECT_EQ(lists[0]->tasks()[0]->title(), QStringLiteral("milk"));
    EXPECT_TRUE(lists[0]->tasks()[0]->isComplete());
    EXPECT_EQ(lists[0]->tasks()[1]->id(), QStringLiteral("T2"));
    EXPECT_EQ(store->count(Quillet::schema()), 2);
  }

  FakeManager manager_;
};

TEST_F(QuilletBrowserDataMigratorTest, WithoutOlderDataNothingRunsAndNothingIsCreated) {
  test::LogCapture log;
  QuilletBrowserDataMigrator migrator(*defaults_, manager_.createNote());
  EXPECT_FALSE(migrator.canMigrate());
  // Nothing to take over is no error: one line says so, naming both places.
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
  int said = 0;
  for (const std::string& line : log.lines()) {
    if (line.find("no store of an older edition") == std::string::npos) continue;
    ++said;
    EXPECT_NE(line.find("[info]"), std::string::npos) << line;
    EXPECT_NE(line.find("Quillet-Torvan/default.sqlite"), std::string::npos) << line;
    EXPECT_NE(line.find("Quillet-Browser/default.sqlite"), std::string::npos) << line;
  }
  EXPECT_EQ(said, 1);
  EXPECT_FALSE(migrator.currentDatabase());
  EXPECT_FALSE(QFileInfo::exists(test::pathOf(URLProvider::appStorageURL())));
  EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Library")));
  EXPECT_TRUE(defaults_->persistentValues().isEmpty());
}

TEST_F(QuilletBrowserDataMigratorTest, AMigratedNoteRenamesWithItsFile) {
  putOlderData();
  start();
  NoteManager::Collaborators collaborators;
  collaborators.store = RecordStore::open(currentPath());
  collaborators.defaults = defaults_.get();
  NoteManager manager(collaborators);
  auto notes = collaborators.store->objects<Note>();
  ASSERT_EQ(notes.size(), 1u);
  ASSERT_TRUE(manager.renameNote(notes[0], QStringLiteral("Plans for May")));
  // The rename has to change the path in the record and the file on the disk together: the old
  // file name is gone, and the text is still read through the new path.
  EXPECT_EQ(notes[0]->filePath(), noteFile(QStringLiteral("Plans for May")));
  EXPECT_FALSE(QFileInfo::exists(noteFile(QStringLiteral("Plans"))));
  EXPECT_EQ(notes[0]->rawText(), QStringLiteral(" plans"));
}

TEST_F(QuilletBrowserDataMigratorTest, EverythingArrivesOnceAndASecondStartDoesNothing) {
  putOlderData();
  const auto olderFiles = test::tree(QDir::homePath() + QStringLiteral("/Library"));
  test::LogCapture log;
  ::testing::internal::CaptureStdout();
  start();
  ::testing::internal::GetCapturedStdout();
  expectEverythingArrivedOnce();
  EXPECT_TRUE(log.contains("Lost"));  // the note without a file is logged and left out
  EXPECT_TRUE(log.contains("Moved task"));
  for (const std::string& line : log.lines()) {
    for (const char* title : {"milk", "bread", "loose task", "Groceries"})
      EXPECT_EQ(line.find(title), std::string::npos) << "a task's text is never logged: " << line;
  }
  EXPECT_EQ(manager_.calls, (QStringList{"org.gnome.gedit | org.gnome.gedit |  text of org.gnome.gedit",
                                         "org.gnome.gedit | /home/ann/a.txt |  text of /home/ann/a.txt"}));
  for (const char* flag : {Keys::HasMovedOldBrowserData, Keys::hasMigratedTasks, Keys::hasMigratedTaskLists,
                           Keys::hasMigratedQuillets})
    EXPECT_TRUE(defaults_->boolForKey(QLatin1String(flag))) << flag;
  // The older stores were only read.
  auto afterFiles = olderFiles;
  afterFiles.erase(QStringLiteral("Application Support/com.quilletapp.Quillet-Browser/Notes/Plans.rtfd"));
  EXPECT_EQ(test::tree(QDir::homePath() + QStringLiteral("/Library")), afterFiles);

  start();
  EXPECT_EQ(manager_.calls.size(), 2);
  expectEverythingArrivedOnce();

  // Even with its flags lost, a rerun duplicates nothing.
  for (const char* flag : {Keys::HasMovedOldBrowserData, Keys::hasMigratedTasks, Keys::hasMigratedTaskLists})
    defaults_->removeObject(QLatin1String(flag));
  start();
  expectEverythingArrivedOnce();
  EXPECT_TRUE(defaults_->boolForKey(QLatin1String(Keys::HasMovedOldBrowserData)));
}

TEST_F(QuilletBrowserDataMigratorTest, AnInterruptedRunIsFinishedAtTheNextStart) {
  putOlderData();
  ::testing::internal::CaptureStdout();
  {
    // Every write to the current store fails: the moved note file goes back, no step is marked.
    QuilletBrowserDataMigrator migrator(*defaults_, manager_.createNote());
    // The write failure can be set only between this call and migrate(): the current store has to
    // be open by then, and nothing may have been written to it yet.
    ASSERT_TRUE(migrator.canMigrate());
    migrator.currentDatabase()->setWriteFailureForTesting(QStringLiteral("disk full"));
    // Quillets reach the store through the callback, so their failure is arranged separately from
    // that of the migrator's own writes.
    manager_.failing = true;
    migrator.migrate();
    migrator.currentDatabase()->clearWriteFailureForTesting();
  }
  EXPECT_TRUE(QFileInfo::exists(olderNoteFile(QStringLiteral("Plans"))));
  EXPECT_FALSE(ItemMover::exists(noteFile(QStringLiteral("Plans"))));
  // With no flag stored, the next start has to go through all the steps again.
  EXPECT_TRUE(defaults_->persistentValues().isEmpty());

  // A run that stopped right after moving a file, before its record was stored.
  ASSERT_TRUE(QDir().mkpath(test::pathOf(URLProvider::noteStorageURL())));
  // The file now sits in the new folder while its record exists only in the older store. The next
  // start has to accept it as the file of this note although the older place is empty.
  ASSERT_TRUE(QFile::rename(olderNoteFile(QStringLiteral("Plans")), noteFile(QStringLiteral("Plans"))));
  manager_.failing = false;
  start();
  ::testing::internal::GetCapturedStdout();
  expectEverythingArrivedOnce();
  EXPECT_TRUE(defaults_->boolForKey(QLatin1String(Keys::hasMigratedQuillets)));
}

TEST_F(QuilletBrowserDataMigratorTest, PartlyPresentOrUnsafeOlderDataMovesWhatItCanAndNothingElse) {
  // Only the older browser edition, with a damaged store of the other edition beside it.
  put(URLProvider::oldQLDatabaseFileURL().toLocalFile(), QByteArray("not a database").repeated(300));
  const QByteArray damaged = test::readFile(URLProvider::oldQLDatabaseFileURL().toLocalFile());
  {
    auto older = storeAt(URLProvider::oldQLBDatabaseFileURL());
    ASSERT_TRUE(older->write([&] {
      older->add(note("N1", "../escape", QString()));
      older->add(note("N2", "a/b", QString()));
      older->add(note("N3", "Welcome", QString()));
    }));
  }
  const QString outside = test::pathOf(URLProvider::oldQLBStorageURL()) + QStringLiteral("/escape.rtfd");
  put(outside, "{\\rtf outside");
  put(olderNoteFile(QStringLiteral("Welcome")), "{\\rtf older welcome");
  put(noteFile(QStringLiteral("Welcome")), "{\\rtf current welcome");  // the name is taken

  test::LogCapture log;
  QuilletBrowserDataMigrator migrator(*defaults_, manager_.createNote());
  EXPECT_FALSE(migrator.oldQLDatabase());
  EXPECT_TRUE(log.contains("Quillet-Torvan/default.sqlite cannot be opened"))
      << "a store that is there and cannot be read is an error";
  EXPECT_FALSE(log.contains("no store of an older edition"));
  ASSERT_TRUE(migrator.canMigrate());
  migrator.migrate();
  EXPECT_EQ(test::readFile(URLProvider::oldQLDatabaseFileURL().toLocalFile()), damaged);
  EXPECT_EQ(migrator.currentDatabase()->count(Note::schema()), 0);
  EXPECT_EQ(test::readFile(outside), "{\\rtf outside");
  EXPECT_EQ(test::readFile(olderNoteFile(QStringLiteral("Welcome"))), "{\\rtf older welcome");
  EXPECT_EQ(test::readFile(noteFile(QStringLiteral("Welcome"))), "{\\rtf current welcome");
  EXPECT_TRUE(log.contains("already exists"));
  EXPECT_TRUE(manager_.calls.isEmpty());
  // The older edition's notes were never read, so their step stays open.
  EXPECT_FALSE(defaults_->boolForKey(QLatin1String(Keys::hasMigratedQuillets)));
  EXPECT_TRUE(defaults_->boolForKey(QLatin1String(Keys::HasMovedOldBrowserData)));
}

}  // namespace
}  // namespace quillet
