/*
 * Checks creating, renaming, deleting and searching notes, where a note is a file in the notes
 * folder plus a record in the store, and the two must stay in step when either side fails. The
 * fixture gives the manager a fake rich-text writer and its own defaults and notification center,
 * while an observer collects what is posted. Failures come from a replaced rename or from a write
 * failure set on the store. A last test runs the manager with the real rich-text codec instead.
 */
#include "store/NoteManager.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UserDefaults.h"
#include "store/CreationStamp.h"
#include "store/NoteSearchController.h"

namespace quillet {
namespace {

// Fails every rename, as a full or read-only file system would.
class FailingRename : public FileSystem {
 public:
  // Keeps to the contract of rename(2), -1 with the reason in errno, and touches no file.
  int rename(const char*, const char*) override {
    errno = EACCES;
    return -1;
  }
};

class NoteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Store and folder are cleared before the manager is built, so it starts with no records and
    // no files.
    test::removeDefaultStore();
    QDir(URLProvider::noteStorageURL().toLocalFile()).removeRecursively();
    ASSERT_TRUE(config_.isValid());
    NoteManager::Collaborators c;
    c.store = RecordStore::open();
    c.defaults = &defaults_;
    c.center = &center_;
    // Takes the place of the RTF writer. It reports success whatever happens and never fills in
    // the error, so the failures tested below come from renames and from the store.
    c.writeRTF = [](const QString& path, const AttributedString& text, QString*) {
      test::writeFile(path, test::fakeRichText(text.string()));
      return true;
    };
    manager_ = std::make_unique<NoteManager>(c);
  }
  // Dereferences the result unchecked, so pass only names for which notePath has a value.
  QString pathOf(const QString& name) const { return *manager_->notePath(name); }
  // Asks the store itself, because manager_->notes() is narrowed by the current search text.
  int storedCount() const { return int(RecordStore::open()->count(Note::schema())); }
  // The tests count on this being the store the manager writes to: a write failure set through it
  // makes the manager's next write fail.
  std::shared_ptr<ObjectStore> db() const { return RecordStore::open(); }

  // The order of these members matters. defaults_ needs the path of config_, and posts_ needs
  // center_, so those come first. manager_ is last and therefore destroyed first, while the
  // defaults and the center it holds pointers to still exist.
  QTemporaryDir config_;
  UserDefaults defaults_{QStringLiteral("com.quilletapp.Quillet"), config_.path()};
  NotificationCenter center_;
  test::FakeRichTextFiles richText_;
  // Only these three names are collected. ResultsChanged is among them so that an unexpected one
  // would break the exact lists compared below.
  test::RecordingObserver posts_{center_, {"NoteAdded", "NoteDeleted", "ResultsChanged"}};
  std::unique_ptr<NoteManager> manager_;
};

TEST_F(NoteManagerTest, CreatingWritesAnEmptyFileAndOneRecord) {
  const QString name = QStringLiteral("New Note") + CreationStamp::now();
  const auto note = manager_->createNoteWithName(name);
  ASSERT_TRUE(note && note->isStored());
  EXPECT_EQ(note->name(), name);
  // The name is appended without a separator, so the storage URL's path has to end in a slash.
  EXPECT_EQ(note->filePath(), URLProvider::noteStorageURL().toLocalFile() + name + QStringLiteral(".rtfd"));
  EXPECT_EQ(test::readFile(note->filePath()), test::fakeRichText(QString()));
  EXPECT_EQ(posts_.names(), QStringList{"NoteAdded"});
  // Compares shared pointers, so the notification must carry the very object that was returned,
  // not an equal one.
  EXPECT_EQ(*posts_.notifications().front().objectAs<std::shared_ptr<Note>>(), note);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(NoteManagerTest, NewNoteNumbersCountCaseSensitiveNamesAndFollowTheSearch) {
  EXPECT_EQ(manager_->newNoteNumberSuffix(), QString());
  manager_->createNoteWithName(QStringLiteral("New Note <!1700000000.1>"));
  manager_->createNoteWithName(QStringLiteral("my new note"));
  manager_->createNoteWithName(QStringLiteral("Ideas"));
  // One listed name contains "New Note", so the next number is 1 + 1 = 2. "my new note" differs in
  // case and does not count. "New Notes of the day" does contain it, which makes 3 below. With no
  // match the suffix is empty rather than "1".
  EXPECT_EQ(manager_->newNoteNumberSuffix(), QStringLiteral("2"));
  manager_->createNoteWithName(QStringLiteral("New Notes of the day"));
  EXPECT_EQ(manager_->newNoteNumberSuffix(), QStringLiteral("3"));

  manager_->searchController().setSearchText(QStringLiteral("ideas"));
  EXPECT_EQ(manager_->notes().size(), 1u);
  // The count covers only the notes the search leaves. "ideas" leaves just "Ideas", as searching
  // ignores case, so no name matches and the suffix is empty again.
  EXPECT_EQ(manager_->newNoteNumberSuffix(), QString());
  manager_->searchController().setSearchText(QStringLiteral("nothing like this"));
  EXPECT_TRUE(manager_->notes().empty());
  manager_->searchController().setSearchText(QString());
  EXPECT_EQ(manager_->notes().size(), 4u);
}

TEST_F(NoteManagerTest, UnusableNamesAreRefused) {
  const QString tooLong = QString(251, QLatin1Char('n'));  // 251 + ".rtfd" is one byte too many
  // A zero character would end the name early once it became a C path: "nul", zero, "x" would be
  // taken as "nul". The names with a slash would point to another folder.
  const QString cases[] = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                           QStringLiteral("../escape"), QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), tooLong};
  const auto note = manager_->createNoteWithName(QStringLiteral("Plans"));
  posts_.clear();
  for (const QString& name : cases) {
    // A new capture for each name, so every refusal has to log something itself.
    test::LogCapture log;
    EXPECT_FALSE(NoteManager::isUsableNoteName(name)) << name.toStdString();
    EXPECT_FALSE(manager_->createNoteWithName(name));
    EXPECT_FALSE(manager_->noteFileIsAbsent(name)) << "refused like a taken name";
    EXPECT_FALSE(manager_->renameNote(note, name));
    EXPECT_FALSE(manager_->renameNoteFileForNote(note, name));
    EXPECT_FALSE(log.lines().empty());
  }
  // 250 + 5 for ".rtfd" is 255 bytes, the longest file name that common file systems take.
  EXPECT_TRUE(NoteManager::isUsableNoteName(tooLong.chopped(1)));
  EXPECT_TRUE(posts_.names().isEmpty());
  EXPECT_EQ(note->name(), QStringLiteral("Plans"));
  EXPECT_TRUE(QFileInfo::exists(pathOf(QStringLiteral("Plans"))));
  EXPECT_EQ(QDir(manager_->notesFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Plans.rtfd"});
}

TEST_F(NoteManagerTest, RenamingMovesTheFileThenTheRecord) {
  const auto note = manager_->createNoteWithName(QStringLiteral("New Note <!1700000000.1>"));
  const QString oldPath = note->filePath();
  const QDateTime created = note->creationDate();
  ASSERT_TRUE(manager_->noteFileIsAbsent(QStringLiteral("Groceries")));
  // The first of two steps: it moves the file and returns the new URL, leaving the record alone.
  // applyNoteRename then writes that URL's path and the new name into the record.
  const auto url = manager_->renameNoteFileForNote(note, QStringLiteral("Groceries"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->toLocalFile(), pathOf(QStringLiteral("Groceries")));
  EXPECT_EQ(note->name(), QStringLiteral("New Note <!1700000000.1>")) << "the record waits for applyNoteRename";
  ASSERT_TRUE(manager_->applyNoteRename(note, *url, QStringLiteral("Groceries")));
  EXPECT_EQ(note->name(), QStringLiteral("Groceries"));
  EXPECT_EQ(note->filePath(), pathOf(QStringLiteral("Groceries")));
  // The stamp in the old name is gone after the rename, so the date has to survive in the record.
  EXPECT_EQ(note->creationDate(), created);
  EXPECT_FALSE(QFileInfo::exists(oldPath));
  EXPECT_TRUE(QFileInfo::exists(note->filePath()));
  EXPECT_EQ(posts_.names(), QStringList{"NoteAdded"}) << "a rename posts nothing";

  // A taken name: the browser beeps and the old name stays.
  manager_->createNoteWithName(QStringLiteral("Taken"));
  EXPECT_FALSE(manager_->noteFileIsAbsent(QStringLiteral("Taken")));
  // renameNote does both steps in one call and must refuse a taken name just as the file step
  // does.
  EXPECT_FALSE(manager_->renameNote(note, QStringLiteral("Taken")));
  EXPECT_FALSE(manager_->renameNoteFileForNote(note, QStringLiteral("Taken")));
  EXPECT_EQ(note->name(), QStringLiteral("Groceries"));
  EXPECT_TRUE(QFileInfo::exists(pathOf(QStringLiteral("Groceries"))));
}

TEST_F(NoteManagerTest, ARenameMovesFromTheNotesOwnNameNotItsStoredPath) {
  const auto note = manager_->createNoteWithName(QStringLiteral("Draft"));
  // Nothing exists at this path, so a rename that started from filePath() would fail. The source
  // has to be worked out from the name "Draft", and the rename then puts the stored path right.
  ASSERT_TRUE(db()->write([&] { note->setFilePath(QStringLiteral("/somewhere/else.rtfd")); }));
  ASSERT_TRUE(manager_->renameNote(note, QStringLiteral("Final")));
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Draft"))));
  EXPECT_TRUE(QFileInfo::exists(pathOf(QStringLiteral("Final"))));
  EXPECT_EQ(note->filePath(), pathOf(QStringLiteral("Final")));
}

TEST_F(NoteManagerTest, AFailedRenameKeepsTextAndNameTogether) {
  const auto note = manager_->createNoteWithName(QStringLiteral("Draft"));
  // Gives the file text of its own, so that reading it back through the note shows that record and
  // file still belong together.
  test::writeFile(note->filePath(), test::fakeRichText(QStringLiteral("my words")));
  {
    // The file cannot move: the record is not touched.
    FailingRename fs;
    // fs is declared before scoped and so outlives it; the replacement is undone before the object
    // it points to goes away.
    ScopedFileSystem scoped(fs);
    test::LogCapture log;
    EXPECT_FALSE(manager_->renameNote(note, QStringLiteral("Final")));
    EXPECT_TRUE(log.contains("couldn’t be moved"));
  }
  EXPECT_EQ(note->name(), QStringLiteral("Draft"));
  EXPECT_EQ(note->rawText(), QStringLiteral("my words"));

  // The store refuses the new name: the file goes back to the old one.
  db()->setWriteFailureForTesting(QStringLiteral("disk full"));
  test::LogCapture log;
  // The file moves before the record is written, so a refusal by the store comes when the text is
  // already under "Final". It must be moved back, or the record would still say "Draft" with no
  // file there.
  EXPECT_FALSE(manager_->renameNote(note, QStringLiteral("Final")));
  db()->clearWriteFailureForTesting();
  EXPECT_TRUE(log.contains("disk full"));
  EXPECT_EQ(note->name(), QStringLiteral("Draft"));
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Final"))));
  EXPECT_EQ(note->rawText(), QStringLiteral("my words"));
}

TEST_F(NoteManagerTest, DeletingRemovesRecordAndFile) {
  const auto note = manager_->createNoteWithName(QStringLiteral("Old"));
  const auto other = manager_->createNoteWithName(QStringLiteral("Keep"));
  // Left by interrupted saves: the deleted note's go with it; another note's may be a save's own.
  const QString folder = QFileInfo(pathOf(QStringLiteral("Old"))).absolutePath();
  // The leftover's name is a dot, the note's full file name, ".tmp-" and a suffix. The file name
  // in the middle is what ties it to one note.
  test::writeFile(folder + QStringLiteral("/.Old.rtfd.tmp-1abc"), "old text");
  test::writeFile(folder + QStringLiteral("/.Keep.rtfd.tmp-1abc"), "a save under way");
  posts_.clear();
  ASSERT_TRUE(manager_->deleteNote(note));
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Old"))));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.Old.rtfd.tmp-1abc")));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.Keep.rtfd.tmp-1abc")));
  EXPECT_EQ(storedCount(), 1);
  EXPECT_EQ(posts_.names(), QStringList{"NoteDeleted"});
  // Unlike NoteAdded, this notification carries no object, so an observer cannot learn from it
  // which note went.
  EXPECT_FALSE(posts_.notifications().front().object.has_value());

  // A note whose file is already gone: logged, still deleted.
  QFile::remove(other->filePath());
  test::LogCapture log;
  EXPECT_TRUE(manager_->deleteNote(other));
  EXPECT_TRUE(log.contains("doesn’t exist"));
  EXPECT_EQ(storedCount(), 0);
}

TEST_F(NoteManagerTest, ADeletionTheStoreRefusesKeepsTheFile) {
  const auto note = manager_->createNoteWithName(QStringLiteral("Precious"));
  posts_.clear();
  db()->setWriteFailureForTesting(QStringLiteral("disk full"));
  // The store's refusal has to be known before the file is touched. Removing the file first would
  // leave a record whose text is lost.
  EXPECT_FALSE(manager_->deleteNote(note));
  db()->clearWriteFailureForTesting();
  EXPECT_TRUE(QFileInfo::exists(pathOf(QStringLiteral("Precious"))));
  EXPECT_TRUE(note->isStored());
  EXPECT_TRUE(posts_.names().isEmpty());
}

TEST_F(NoteManagerTest, ACreationTheStoreRefusesIsStillAnnounced) {
  db()->setWriteFailureForTesting(QStringLiteral("disk full"));
  test::LogCapture log;
  const auto note = manager_->createNoteWithName(QStringLiteral("Unlucky"));
  db()->clearWriteFailureForTesting();
  // A returned note is no proof that it was saved: callers have to ask isStored().
  ASSERT_TRUE(note);
  EXPECT_FALSE(note->isStored());
  EXPECT_TRUE(log.contains("createNoteWithName: disk full"));
  EXPECT_EQ(posts_.names(), QStringList{"NoteAdded"});
}

TEST_F(NoteManagerTest, TheWelcomeNoteIsCopiedOnceAndRecordedOnce) {
  manager_->createWelcomeNote();
  const QString path = pathOf(QStringLiteral("Welcome"));
  ASSERT_TRUE(QFileInfo(path).isDir()) << "copied as a package";
  const QByteArray shipped = test::readFile(Resources::path(QStringLiteral("Welcome.rtfd/TXT.rtf")));
  // Guards the next comparison, since two empty reads would count as equal.
  ASSERT_FALSE(shipped.isEmpty());
  EXPECT_EQ(test::readFile(path + QStringLiteral("/TXT.rtf")), shipped);
  auto notes = manager_->notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->name(), QStringLiteral("Welcome"));
  EXPECT_EQ(notes[0]->filePath(), path);
  EXPECT_TRUE(defaults_.boolForKey(QStringLiteral("hasCreatedWelcomeNote")));
  EXPECT_EQ(posts_.names(), QStringList{"NoteAdded"});

  // The help action again, after the user edited it: the package stays, no second record.
  test::writeFile(path + QStringLiteral("/TXT.rtf"), "edited");
  test::LogCapture log;
  // hasCreatedWelcomeNote is already true here and does not hold the call back. The existing
  // record is used again and announced once more.
  manager_->createWelcomeNote();
  EXPECT_TRUE(log.contains("already exists"));
  EXPECT_EQ(test::readFile(path + QStringLiteral("/TXT.rtf")), QByteArray("edited"));
  EXPECT_EQ(storedCount(), 1);
  // The extra parentheses keep the preprocessor from splitting the list at its comma into two
  // macro arguments.
  EXPECT_EQ(posts_.names(), (QStringList{"NoteAdded", "NoteAdded"}));
  EXPECT_EQ(*posts_.notifications().back().objectAs<std::shared_ptr<Note>>(), notes[0]);

  // Deleting it and asking again brings a fresh copy.
  ASSERT_TRUE(manager_->deleteNote(notes[0]));
  manager_->createWelcomeNote();
  EXPECT_EQ(test::readFile(path + QStringLiteral("/TXT.rtf")), shipped);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(NoteManagerTest, AMissingWelcomeResourceStillRecordsAndSetsTheFlag) {
  QTemporaryDir empty;
  // Points resource lookups at an empty folder until the end of the test, so the shipped package
  // cannot be found.
  Resources::ScopedDirectory resources(empty.path());
  test::LogCapture log;
  manager_->createWelcomeNote();
  EXPECT_TRUE(log.contains("missing"));
  EXPECT_TRUE(defaults_.boolForKey(QStringLiteral("hasCreatedWelcomeNote")));
  // The record is made although no package could be copied for it.
  EXPECT_EQ(storedCount(), 1);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The shipped welcome note and a new note, through the real rich-text codec end to end.
TEST(NoteManagerCodecTest, TheWelcomeNoteAndNewNotesReadBackThroughTheCodec) {
  // Uses no fixture: store and writeRTF stay unset in the collaborators, so the manager falls back
  // on its own store and the real writer.
  test::removeDefaultStore();
  QDir(URLProvider::noteStorageURL().toLocalFile()).removeRecursively();
  QTemporaryDir config;
  UserDefaults defaults(QStringLiteral("com.quilletapp.Quillet"), config.path());
  NotificationCenter center;
  NoteManager::Collaborators c;
  c.defaults = &defaults;
  c.center = &center;
  NoteManager manager(c);
  manager.createWelcomeNote();
  ASSERT_EQ(manager.notes().size(), 1u);
  EXPECT_TRUE(manager.notes()[0]->rawText().startsWith(QStringLiteral("Welcome to Quillet\n")));
  const auto note = manager.createNoteWithName(QStringLiteral("New Note <!1700000000.1>"));
  ASSERT_TRUE(QFileInfo(note->filePath()).isFile()) << "a new note starts as one RTF file";
  // Even a note without text is a complete RTF document with its header, not a file of zero bytes.
  EXPECT_TRUE(test::readFile(note->filePath()).startsWith("{\\rtf1"));
  EXPECT_EQ(note->rawText(), QString());
  manager.searchController().setSearchText(QStringLiteral("floating"));
  EXPECT_TRUE(manager.notes().empty());
  // Neither note's name contains this phrase and the new note is empty, so the hit can only come
  // from the text inside the welcome package.
  manager.searchController().setSearchText(QStringLiteral("beside whatever"));
  EXPECT_EQ(manager.notes().size(), 1u);
}

}  // namespace
}  // namespace quillet
