#include "browser/NotesTextViewController.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "NotesFixture.h"
#include "notewindow/PendingNoteTexts.h"

namespace quillet {
namespace {

class NotesTextViewControllerTest : public test::NotesFixture {
 protected:
  // Takes the focus and moves the cursor to the end first, so the keys append wherever an earlier
  // step left the cursor: "bc" after "a" gives "abc".
  void type(const QString& keys) {
    textView()->setFocus();
    textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(textView(), keys);
  }
  // Asks whether the label would show if the text view did, so the answer does not depend on the
  // window being on screen.
  bool placeholderShown() const { return editor()->placeholderLabel()->isVisibleTo(textView()); }
};

TEST_F(NotesTextViewControllerTest, EveryKeystrokeRewritesTheWholeFileAsAPackage) {
  const auto note = addNote(QStringLiteral("Plans"));  // written as a single RTF file
  showTab();
  ASSERT_EQ(editor()->currentNote(), note);
  EXPECT_TRUE(textView()->isEditable());
  EXPECT_TRUE(placeholderShown());
  type(QStringLiteral("a"));
  // In the editor's font.
  const auto typed = textView()->attributedString().attributesAt(0).font;
  ASSERT_TRUE(typed.has_value());
  EXPECT_FALSE(typed->isBold());
  EXPECT_EQ(typed->pointSize, 12.0);
  // The first save has replaced the single file by a directory at the same path.
  EXPECT_TRUE(QFileInfo(pathOf(QStringLiteral("Plans"))).isDir());
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("a"));
  EXPECT_FALSE(placeholderShown());
  type(QStringLiteral("bc"));
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("abc"));
  // Emptying it writes an empty package at once.
  textView()->selectAll();
  QTest::keyClick(textView(), Qt::Key_Backspace);
  // Deleting the text does not delete the note: its file stays, and a null QString compares equal
  // to the empty text read from it.
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QString());
  EXPECT_TRUE(placeholderShown());
}

TEST_F(NotesTextViewControllerTest, ANoteWithoutAFileIsAnEmptyEditableNoteThatTheFirstKeystrokeCreates) {
  const auto note = addNote(QStringLiteral("Plans"));
  // The record stays in the store, so the note is still listed and selected although its file is
  // gone.
  QFile::remove(pathOf(QStringLiteral("Plans")));
  showTab();
  EXPECT_TRUE(textView()->isEditable());
  EXPECT_TRUE(placeholderShown());
  // A missing file counts as an empty note and not as an error, so no status is shown.
  EXPECT_FALSE(editor()->statusLabel()->isVisibleTo(editor()));
  type(QStringLiteral("x"));
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("x"));
}

TEST_F(NotesTextViewControllerTest, AnUnreadableOrDamagedFileIsShownReadOnlyAndNeverWritten) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* status;
  };
  // The first content has no RTF header at all; the second starts as RTF but opens two groups and
  // closes neither, so part of it can still be read.
  const Case cases[] = {
      {"not rich text", "plain words, no RTF", NoteFileLoader::StatusTexts::Unreadable},
      {"damaged rich text", "{\\rtf1\\ansi kept {\\*\\unknowngroup", NoteFileLoader::StatusTexts::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QString::fromLatin1(c.what);
    addNote(name);
    test::writeFile(pathOf(name), c.bytes);
    // The tab of the previous round goes first. The note just added is the newest, so the new tab
    // selects it and loads the replaced bytes.
    tab_.reset();
    showTab();
    ASSERT_EQ(editor()->currentNote()->name(), name);
    EXPECT_FALSE(textView()->isEditable());
    EXPECT_TRUE(editor()->isReadOnly());
    EXPECT_EQ(editor()->statusLabel()->text(), QString::fromUtf8(c.status));
    EXPECT_TRUE(editor()->statusLabel()->isVisibleTo(editor()));
    // Leaving it writes nothing either.
    center_.post(QStringLiteral("SelectedNoteChanged"));
    // Comparing the raw bytes also catches a rewrite that would keep the same visible text.
    EXPECT_EQ(test::readFile(pathOf(name)), c.bytes);
  }
}

TEST_F(NotesTextViewControllerTest, AFileChangedBehindTheEditorsBackIsShownNotOverwritten) {
  addNote(QStringLiteral("Plans"), QStringLiteral("mine"));
  showTab();
  QTest::qWait(15);  // a later modification time
  RTFD::write(pathOf(QStringLiteral("Plans")), AttributedString(QStringLiteral("theirs")));
  // This key is given up: the editor finds the newer file and loads it, so neither "mine!" nor
  // "theirs!" is written.
  type(QStringLiteral("!"));
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("theirs"));
  EXPECT_EQ(textView()->attributedString().string(), QStringLiteral("theirs"));
  // Having loaded the new file, the editor saves again as usual, on top of "theirs".
  type(QStringLiteral("?"));
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("theirs?"));
}

TEST_F(NotesTextViewControllerTest, AFileOnlyTouchedBehindTheEditorsBackIsNoChange) {
  addNote(QStringLiteral("Plans"), QStringLiteral("mine"));
  showTab();
  type(QStringLiteral("!"));
  const QString text = pathOf(QStringLiteral("Plans")) + QStringLiteral("/TXT.rtf");
  const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 5}};  // as a backup or sync tool does
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(text).constData(), times, 0), 0);
  type(QStringLiteral("?"));
  EXPECT_EQ(textView()->attributedString().string(), QStringLiteral("mine!?"));
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("mine!?"));
}

TEST_F(NotesTextViewControllerTest, AFileDeletedBehindTheEditorsBackIsWrittenAgainByTheNextChange) {
  addNote(QStringLiteral("Plans"), QStringLiteral("mine"));
  showTab();
  // One call removes a package directory and the other a single file; whichever form the note does
  // not have, that call finds nothing to remove.
  QDir(pathOf(QStringLiteral("Plans"))).removeRecursively();
  QFile::remove(pathOf(QStringLiteral("Plans")));
  type(QStringLiteral("!"));  // shows the note as it now is: empty
  type(QStringLiteral("new"));
  // Compared with the editor instead of a fixed string: what matters is that the file was made
  // again and holds what is on screen.
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), textView()->attributedString().string());
  EXPECT_TRUE(textView()->attributedString().string().endsWith(QStringLiteral("new")));
  EXPECT_EQ(storedNames(), QStringList{"Plans"});
}

TEST_F(NotesTextViewControllerTest, AFailedSaveKeepsTheTextPendingShownAndRetried) {
  const auto note = addNote(QStringLiteral("Plans"), QStringLiteral("old"));
  addNote(QStringLiteral("Other"));
  showTab();
  // Other was added later and has row 0, so Plans is in row 1.
  table()->selectRowAlone(1);  // Plans
  ASSERT_EQ(editor()->currentNote(), note);
  {
    test::FullDisk disk;
    // The full disk replaces the file system up to the end of this block; the retry below then
    // runs on the real one.
    ScopedFileSystem full(disk);
    type(QStringLiteral(" and new"));
    EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("old"));
    EXPECT_TRUE(editor()->isUnsaved());
    EXPECT_EQ(editor()->statusLabel()->text(), QString::fromUtf8(NotesTextViewController::StatusTexts::NotSaved));
    // Away and back: the pending text is shown, not the old file.
    table()->selectRowAlone(0);
    table()->selectRowAlone(1);
    // The text outlives the change of selection because it is kept as pending. Reloading the file
    // here would show "old" and lose " and new".
    EXPECT_EQ(textView()->attributedString().string(), QStringLiteral("old and new"));
  }
  // Room again: the retry writes it.
  EXPECT_TRUE(PendingNoteTexts::shared().retryAll());
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("old and new"));
  // The editor was not touched after the retry, so it must learn of the success by itself and drop
  // its unsaved state and status line.
  EXPECT_FALSE(editor()->isUnsaved());
  EXPECT_FALSE(editor()->statusLabel()->isVisibleTo(editor()));
}

TEST_F(NotesTextViewControllerTest, TheDeletionOfItsOwnNoteLeavesTheEditorWithoutANote) {
  const auto shown = addNote(QStringLiteral("Shown"), QStringLiteral("text"));
  const auto other = addNote(QStringLiteral("Other"));
  showTab();
  table()->selectRowAlone(1);
  ASSERT_EQ(editor()->currentNote(), shown);
  // The editor must compare the deleted note with its own; reacting to any deletion would empty it
  // here.
  manager_->deleteNote(other);  // another note: the editor keeps its own
  EXPECT_EQ(editor()->currentNote(), shown);
  EXPECT_TRUE(textView()->isEditable());
  manager_->deleteNote(shown);
  EXPECT_EQ(editor()->currentNote(), nullptr);
  EXPECT_FALSE(textView()->isEditable());
  EXPECT_TRUE(placeholderShown());
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("Shown"))));
}

TEST_F(NotesTextViewControllerTest, LeavingANoteSavesItAndSelectingNoneEmptiesTheEditor) {
  const auto note = addNote(QStringLiteral("Plans"));
  showTab();
  // Text set by the program is not a keystroke, so it is up to leaving the note to write it.
  textView()->setAttributedString(AttributedString(QStringLiteral("set without a change")));
  // The old text has to be saved before the view is cleared. In the other order the file would end
  // up empty.
  editor()->setCurrentNote(nullptr);
  EXPECT_EQ(textOfFile(QStringLiteral("Plans")), QStringLiteral("set without a change"));
  EXPECT_FALSE(textView()->isEditable());
  EXPECT_TRUE(textView()->attributedString().string().isEmpty());
  editor()->setCurrentNote(note);
  EXPECT_EQ(textView()->attributedString().string(), QStringLiteral("set without a change"));
}

TEST_F(NotesTextViewControllerTest, EditNoteGivesTheTextViewTheKeys) {
  addNote(QStringLiteral("Plans"));
  showTab();
  // Appearing already gives the text view the focus, so it is moved away first; otherwise the
  // check would hold without the notification.
  table()->setFocus();
  center_.post(QStringLiteral("EditNote"));
  EXPECT_TRUE(textView()->hasFocus());
}

}  // namespace
}  // namespace quillet
