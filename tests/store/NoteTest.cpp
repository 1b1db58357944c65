/*
 * Checks a single note: the values it starts with, the plain text it reads from its file, and its
 * fields after a round trip through the store. The text is read by way of the note's path, so the
 * test lays out files and folders first and then points notes at them.
 */
#include "store/Note.h"

#include <QDir>
#include <gtest/gtest.h>

#include "store/RecordTestSupport.h"

namespace quillet {
namespace {

TEST(Note, NewNoteStartsFromItsDefaults) {
  const QDateTime before = QDateTime::currentDateTime();
  Note note;
  EXPECT_EQ(note.id().size(), 36);
  EXPECT_NE(note.id(), Note().id());
  EXPECT_EQ(note.name(), QStringLiteral("Empty Note"));
  // One millisecond of slack lets a creation time pass that comes out just below the time taken
  // before.
  EXPECT_GE(note.creationDate(), before.addMSecs(-1));
  EXPECT_LE(note.creationDate(), QDateTime::currentDateTime());
  EXPECT_TRUE(note.filePath().isEmpty());
  EXPECT_EQ(Note::primaryKey(), QStringLiteral("id"));
}

TEST(Note, RawTextIsThePlainTextOfItsFile) {
  const QString root = test::dataDir() + QStringLiteral("/notes");
  test::FakeNoteFiles files(root);
  files.put(root + QStringLiteral("/Shopping.rtfd"), "{\\rtfmilk, eggs");
  QDir().mkpath(root + QStringLiteral("/Folder.rtfd"));
  const struct {
    const char* file;
    const char* text;
    // Having no path or no file is an ordinary state and stays silent. A folder that exists but
    // holds no text also reads as empty, yet it is logged.
    bool logged;
  } cases[] = {
      {"", "", false},
      {"/Missing.rtfd", "", false},
      {"/Shopping.rtfd", "milk, eggs", false},
      {"/Folder.rtfd", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Note note;
    if (*c.file) note.setFilePath(root + QLatin1String(c.file));
    test::LogCapture log;
    EXPECT_EQ(note.rawText(), QLatin1String(c.text));
    EXPECT_EQ(log.contains("rawText()"), c.logged);
  }
}

TEST(Note, StoredNoteKeepsItsFieldsAcrossReopening) {
  test::removeDefaultStore();
  // The last 250 milliseconds show that the stored date keeps its fraction of a second.
  const QDateTime created = QDateTime::fromMSecsSinceEpoch(1700000000250);
  QString id;
  {
    // The block drops the test's own pointers to the store and the note, so the values checked
    // below come from the store opened afterwards.
    auto store = RecordStore::open();
    auto note = std::make_shared<Note>();
    id = note->id();
    EXPECT_TRUE(store->write([&] {
      note->setName(QStringLiteral("Shopping <!1700000000.25>"));
      note->setCreationDate(created);
      note->setFilePath(QStringLiteral("/notes/Shopping.rtfd"));
      store->add(note);
    }));
  }
  const auto note = RecordStore::open()->objectForPrimaryKey<Note>(id);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->name(), QStringLiteral("Shopping <!1700000000.25>"));
  EXPECT_EQ(note->creationDate(), created);
  EXPECT_EQ(note->filePath(), QStringLiteral("/notes/Shopping.rtfd"));
}

}  // namespace
}  // namespace quillet
