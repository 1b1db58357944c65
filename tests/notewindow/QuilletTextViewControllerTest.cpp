/*
 * Drives the note window's editor with key events, and in some tests a second editor set up as the
 * browser's, then compares the view's text, the note file, the status text and the log. A
 * keystroke saves the note and posts QuilletTextChanged over the shared notification center, which
 * makes another editor on the same note reload. When a write fails, the text waits in
 * pendingTexts, where the retry, a return to the note and the quit guard find it. A
 * CountingFileSystem, installed for a scope, counts package writes or fails them with a chosen
 * error.
 */
#include "notewindow/QuilletTextViewController.h"

#include <QLabel>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "notewindow/ButtonBarView.h"
#include "notewindow/NoteEditorFixture.h"
#include "shell/AppDelegate.h"
#include "shell/QuitGuard.h"
#include "store/App.h"
#include "store/AppNameProvider.h"
#include "store/QuilletsSearchController.h"

namespace quillet::test {
namespace {

class QuilletTextViewControllerTest : public NoteEditorFixture {
 protected:
  // The application note of kApp with `content` on disk, shown in the note window.
  QString showAppNote(const QString& content) {
    makeNote(QLatin1String(kApp), QLatin1String(kApp), content);
    // The application note carries the bundle ID as both app and document ID. The mode is saved as
    // false before front() so that this note comes up; tests that want a document's note save true
    // and pass the document to front().
    h.preferences.savePrefferedMode(false, QLatin1String(kApp));
    front(QLatin1String(kApp));
    return noteFile(QLatin1String(kApp), QLatin1String(kApp));
  }
  void caretAt(int location) { text().setSelectedRange({location, 0}); }
};

TEST_F(QuilletTextViewControllerTest, EveryChangeRewritesTheWholeNoteAsAPackage) {
  const QString path = showAppNote(QStringLiteral("abc"));
  EXPECT_TRUE(QFileInfo(path).isFile()) << "created as a single RTF file";
  EXPECT_EQ(text().string(), QStringLiteral("abc"));
  EXPECT_EQ(text().attributesAt(0).foregroundColor, themes.currentTheme().textColor) << "in the theme's colour";

  CountingFileSystem fs;
  // Installed after the note exists, so the count starts at zero with the typed text and leaves
  // out the setup's own writes.
  ScopedFileSystem scoped(fs);
  // Ctrl+End puts the caret after the last character; without it the typed text need not land at
  // the end, and "abc" plus "de" would not have to read "abcde".
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  log->clear();
  type(QStringLiteral("de"));
  EXPECT_EQ(fs.packageWrites, 2) << "one write per keystroke";
  // The first save replaces the single RTF file with a directory at the same path, so callers must
  // not assume that a note's path keeps its kind.
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(fileText(path), QStringLiteral("abcde"));
  // The two other names are in the filter so that a stray request to create or delete the note
  // would show up in the list; typing into an existing, non-empty note must post neither.
  EXPECT_EQ(posted({"QuilletTextChanged", "ShouldDeleteQuillet", "ShouldCreateNewQuillet"}),
            (QStringList{"QuilletTextChanged", "QuilletTextChanged"}));
}

TEST_F(QuilletTextViewControllerTest, ASecondEditorOnTheSameNoteReloadsAndSavesNothing) {
  const QString path = showAppNote(QStringLiteral("shared"));
  CustomTextView otherView;
  // Both editors use h.center, which is how a save in one reaches the other.
  QuilletTextViewController other(h.center);
  other.setNoteTextView(&otherView);
  other.setIsForBrowser(true);
  QLabel label, icon;
  other.setNoteTitleLabel(&label);
  other.setNoteIconImageView(&icon);
  // Both editors now hold the same note object, not two notes with equal IDs.
  other.setCurrentNote(editor().currentNote());
  EXPECT_EQ(otherView.string(), QStringLiteral("shared"));
  EXPECT_EQ(otherView.attributesAt(0).foregroundColor, QColor(Qt::black)) << "the browser shows black text";
  EXPECT_EQ(label.text(), AppNameProvider::displayNameForBundleID(QLatin1String(kApp)));
  EXPECT_EQ(label.toolTip(), QLatin1String(kApp));

  CountingFileSystem fs;
  ScopedFileSystem scoped(fs);
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  // Capturing starts after both editors have loaded the note, so the single "url is" line counted
  // below can only come from a reload caused by the keystroke.
  LogCapture logs;  // every load names the file it reads
  type(QStringLiteral("!"));
  EXPECT_EQ(otherView.string(), QStringLiteral("shared!"));
  EXPECT_EQ(std::count_if(logs.lines().begin(), logs.lines().end(),
                          [](const std::string& line) { return line.find("url is") != std::string::npos; }),
            1)
      << "the other editor reloads once; the one that saved does not";
  // If the reloading editor saved what it had just loaded, this count would be 2, and the two
  // editors could go on triggering each other.
  EXPECT_EQ(fs.packageWrites, 1) << "only the editor that changed saves";

  // And the other way round: the browser's edit shows in the note window.
  otherView.setSelectedRange({0, 0});
  // The caret was set to 0, so the character goes in front: ">" and "shared!" give ">shared!".
  QTest::keyClicks(&otherView, QStringLiteral(">"));
  EXPECT_EQ(text().string(), QStringLiteral(">shared!"));
  // The count runs on from the first keystroke: one write for "!" and one for ">".
  EXPECT_EQ(fs.packageWrites, 2);
  EXPECT_EQ(fileText(path), QStringLiteral(">shared!"));
  // Emptying the browser's editor does not ask for a deletion.
  log->clear();
  // Selecting everything first makes the Backspace empty the whole view in one edit. The note
  // itself has to survive that, hence the count of 1 below.
  QTest::keyClick(&otherView, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&otherView, Qt::Key_Backspace);
  EXPECT_EQ(posted({"ShouldDeleteQuillet"}), QStringList());
  EXPECT_EQ(noteCount(), 1);
}

TEST_F(QuilletTextViewControllerTest, AFailedSaveKeepsThePendingTextUntilASaveSucceeds) {
  struct Case {
    const char* name;
    int error;
    std::function<void()> retry;  // what brings the save about once the disk works again
  };
  const QString A = QLatin1String(kApp), other = QStringLiteral("org.example.Other");
  const QString notSaved = QString::fromUtf8(QuilletTextViewController::StatusTexts::NotSaved);
  const QString path = showAppNote(QStringLiteral("kept"));
  // Each case names another way out of the failed state. The first waits on the event loop, so the
  // retry timer has to fire within QTRY_VERIFY's default timeout of five seconds; the last goes
  // through the services used at quitting.
  const std::vector<Case> cases = {
      {"full disk, the retry timer", ENOSPC, [&] { QTRY_VERIFY(!pendingTexts.isPending(A, A)); }},
      {"read-only folder, leaving the note", EROFS, [&] {
         // The note is left and shown again with the disk working; the file is compared after both
         // switches, so it does not matter which of them saves.
         front(other);
         front(A);
       }},
      {"full disk, quitting", ENOSPC, [] { EXPECT_TRUE(AppDelegate::standardServices().savePendingNotes()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
    // The cases share one note that grows by "+-" each round: the first starts from "kept", the
    // second from "kept+-", the third from "kept+-+-". The expected text is therefore read from
    // the file, while it still matches the editor.
    const QString before = fileText(path);
    CountingFileSystem fs;
    fs.failWith = c.error;
    ScopedFileSystem scoped(fs);
    LogCapture logs;
    type(QStringLiteral("+"));
    EXPECT_EQ(text().string(), before + QStringLiteral("+")) << "the text stays in the editor";
    EXPECT_TRUE(logs.contains("could not save"));
    EXPECT_EQ(fileText(path), before) << "the file keeps its previous content";
    EXPECT_EQ(status(), notSaved) << "and the note window says so";
    EXPECT_TRUE(pendingTexts.isRetryScheduled());

    // Another note, then back: what was typed comes back, not the file's older text.
    front(other);
    // Writes still fail at this point, so leaving the note cannot save it. The message belongs to
    // the note on show, not to the window, and must vanish for the other note and return with the
    // first.
    EXPECT_EQ(status(), QString());
    front(A);
    EXPECT_EQ(text().string(), before + QStringLiteral("+"));
    EXPECT_EQ(status(), notSaved);

    // The disk has to work before retry() runs, since each retry is expected to succeed.
    fs.failWith = 0;
    c.retry();
    EXPECT_EQ(fileText(path), before + QStringLiteral("+"));
    EXPECT_EQ(status(), QString()) << "saved: nothing to say";
    EXPECT_FALSE(pendingTexts.isRetryScheduled());
    // The retry's write is this editor's own, not another program's change to show.
    QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("-"));
    // Were the retry's write taken for a foreign change, the editor would reload "kept+" and the
    // "-" would be lost, as happens to the "z" typed over another program's text further down.
    EXPECT_EQ(fileText(path), before + QStringLiteral("+-"));
    EXPECT_EQ(text().string(), before + QStringLiteral("+-"));
  }
}

TEST_F(QuilletTextViewControllerTest, ThePendingTextOfANoteShowsInEveryEditorAndGoesWithTheNote) {
  const QString A = QLatin1String(kApp);
  const QString path = showAppNote(QStringLiteral("base"));
  CustomTextView otherView;
  QuilletTextViewController browser(h.center);
  browser.setNoteTextView(&otherView);
  browser.setIsForBrowser(true);
  // The browser's editor loads the note while the disk still works, so it starts from "base" and
  // learns of the "!" only through the failed save.
  browser.setCurrentNote(editor().currentNote());
  CountingFileSystem fs;
  fs.failWith = ENOSPC;
  ScopedFileSystem scoped(fs);
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  type(QStringLiteral("!"));
  EXPECT_EQ(otherView.string(), QStringLiteral("base!")) << "the other editor shows the newest text too";
  // Nothing was typed in the browser's editor, yet it counts as unsaved: the state follows the
  // note, not the editor in which the change was made.
  EXPECT_TRUE(browser.isUnsaved());

  // A deleted note is not brought back by a retry.
  fs.failWith = 0;
  // Writes work again before the deletion, so a pending text left behind would be written by
  // retryAll() and the file would reappear. Deleting the note must therefore drop its entry as
  // well.
  ASSERT_TRUE(manager->deleteNote(editor().currentNote()));
  EXPECT_FALSE(pendingTexts.isPending(A, A));
  // With nothing left to save, retryAll() reports success.
  EXPECT_TRUE(pendingTexts.retryAll());
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(noteCount(), 0);
}

TEST_F(QuilletTextViewControllerTest, QuittingWithTextThatStillCannotBeSavedAsksFirst) {
  const QString path = showAppNote(QStringLiteral("base"));
  CountingFileSystem fs;
  fs.failWith = ENOSPC;
  ScopedFileSystem scoped(fs);
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  type(QStringLiteral("!"));
  ASSERT_FALSE(pendingTexts.isEmpty());

  int asked = 0;
  QString reason;
  // Builds the callback that stands in for the user: it counts the questions, expects one unsaved
  // note, keeps the reason and gives the chosen answer. The answer is captured by value because
  // the parameter is gone by the time the callback runs.
  const auto answer = [&](bool quit) {
    return [&, quit](int unsaved, const QString& why) {
      ++asked;
      EXPECT_EQ(unsaved, 1);
      reason = why;
      return quit;
    };
  };
  // mayQuit() tries to save before it asks. The disk is still full, so the question comes up and
  // the answer decides the result.
  EXPECT_FALSE(QuitGuard::mayQuit(pendingTexts, answer(false))) << "the user keeps Quillet running";
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(reason.isEmpty()) << "the question says why";
  EXPECT_EQ(text().string(), QStringLiteral("base!")) << "and the text is still there";
  EXPECT_TRUE(QuitGuard::mayQuit(pendingTexts, answer(true))) << "or quits knowingly";

  // Once the disk has room, the last try saves everything and nobody is asked.
  fs.failWith = 0;
  asked = 0;
  // The callback would answer "do not quit", so a true result shows that the saving alone settled
  // the matter.
  EXPECT_TRUE(QuitGuard::mayQuit(pendingTexts, answer(false)));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(fileText(path), QStringLiteral("base!"));
}

TEST_F(QuilletTextViewControllerTest, NotesThatCannotBeReadWholeAreShownAndNeverOverwritten) {
  struct Case {
    const char* name;
    std::function<void(const QString& path)> damage;
    QString shown;
    bool readOnly;
    const char* status;  // what the note window says about it
  };
  using Texts = QuilletTextViewController::StatusTexts;
  const QString A = QLatin1String(kApp);
  // Each damage function receives a path at which nothing exists any more and builds the broken
  // state from scratch; the last one leaves it empty.
  const std::vector<Case> cases = {
      {"a truncated file shows what it holds", [](const QString& p) {
         QDir().mkpath(QFileInfo(p).absolutePath());
         // The closing brace of the outer group is missing, which makes the file a truncated one.
         // What could be parsed is still shown, with \par read as the line break in "first
         // part\nsecond".
         writeFile(p, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 first part\\par second");
       }, "first part\nsecond", true, Texts::Damaged},
      {"a package without its text", [](const QString& p) { QDir().mkpath(p + "/attachments"); }, "", true,
       Texts::Unreadable},
      {"a file that is not rich text", [](const QString& p) {
         QDir().mkpath(QFileInfo(p).absolutePath());
         writeFile(p, "plain words");
       }, "", true, Texts::Unreadable},
      {"no file yet: an empty note that the next save creates", [](const QString&) {}, "", false, ""},
  };
  h.preferences.savePrefferedMode(false, A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another application comes to the front first, so that the later front(A) has to load the
    // note anew and meets the damaged file instead of text already on show.
    front(QStringLiteral("org.example.Reset"));
    auto note = makeNote(A, A, QStringLiteral("x"));
    const QString path = noteFile(A, A);
    // A note's path may hold a package directory or a single file. The first call removes the one,
    // the second the other, and whichever does not apply does nothing.
    QDir(path).removeRecursively();
    QFile::remove(path);
    c.damage(path);
    // A package or a missing file counts as empty bytes, here and in the comparison after typing.
    const QByteArray bytesBefore = QFileInfo(path).isFile() ? readFile(path) : QByteArray();

    front(A);
    EXPECT_EQ(text().string(), c.shown);
    EXPECT_EQ(editor().currentNote(), note) << "the note stays current";
    EXPECT_EQ(editor().isReadOnly(), c.readOnly);
    EXPECT_EQ(text().isEditable(), !c.readOnly);
    EXPECT_EQ(status(), QString::fromUtf8(c.status)) << "read-only, and why";
    type(QStringLiteral("y"));
    if (c.readOnly) {
      EXPECT_EQ(text().string(), c.shown) << "nothing can be typed";
      EXPECT_EQ(QFileInfo(path).isFile() ? readFile(path) : QByteArray(), bytesBefore) << "the file is left alone";
    } else {
      EXPECT_EQ(fileText(path), QStringLiteral("y"));
    }
    // The next round creates a note under the same IDs, so this one has to go first. A note that
    // is still current after the erasing, as a read-only one may be, is deleted explicitly.
    eraseAll();
    if (editor().currentNote()) manager->deleteNote(editor().currentNote());
  }
}

TEST_F(QuilletTextViewControllerTest, AStoredNoteWhoseIdCanHaveNoFileIsShownReadOnly) {
  // Stored before such ids were refused: "/x/./y" would share the file of "/x/y".
  const QString A = QLatin1String(kApp), dotted = QStringLiteral("/tmp/x/./y");
  auto note = std::make_shared<Quillet>();
  // The note is added straight to the store inside a write, rather than with makeNote(), and so
  // gets no file.
  ASSERT_TRUE(manager->store()->write([&] {
    note->setAppBundleID(A);
    note->setDocID(dotted);
    manager->store()->add(note);
  }));
  // The sibling owns the file that the dotted ID would reach once its path is normalised. Its
  // distinct text shows whether the editor reads, overwrites or deletes the wrong file.
  const auto sibling = makeNote(A, QStringLiteral("/tmp/x/y"), QStringLiteral("the other note"));
  h.preferences.savePrefferedMode(true, A);
  front(A, dotted);
  ASSERT_EQ(editor().currentNote(), note);
  EXPECT_TRUE(editor().isReadOnly());
  EXPECT_EQ(text().string(), QString()) << "not the text of /tmp/x/y";
  EXPECT_EQ(status(), QString::fromUtf8(QuilletTextViewController::StatusTexts::NoFile));
  type(QStringLiteral("typed"));
  EXPECT_EQ(fileText(noteFile(A, QStringLiteral("/tmp/x/y"))), QStringLiteral("the other note"));
  // Deletion has to succeed although the note has no file of its own.
  ASSERT_TRUE(manager->deleteNote(note));
  EXPECT_EQ(fileText(noteFile(A, QStringLiteral("/tmp/x/y"))), QStringLiteral("the other note"))
      << "deleting it leaves the other note's file alone";
}

TEST_F(QuilletTextViewControllerTest, AFileChangedByAnotherProgramIsShownNotOverwritten) {
  const QString path = showAppNote(QStringLiteral("mine"));
  // Written directly, without a notification, so the editor can find out only when it next looks
  // at the file.
  RTFD::write(path, AttributedString(QStringLiteral("theirs")));
  LogCapture logs;
  // The keystroke starts a save, which finds foreign content, gives up the write and reloads. The
  // "z" is dropped in favour of "theirs".
  type(QStringLiteral("z"));
  EXPECT_EQ(fileText(path), QStringLiteral("theirs"));
  EXPECT_EQ(text().string(), QStringLiteral("theirs"));
  EXPECT_TRUE(logs.contains("changed by another program"));
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  // The reload also has to renew what the editor remembers of the file; otherwise this save would
  // be refused too.
  type(QStringLiteral("!"));
  EXPECT_EQ(fileText(path), QStringLiteral("theirs!")) << "edits go on from their text";
}

// Backup and sync tools touch note files, or write the same bytes anew: that is no change, and the
// next keystroke is saved as usual. Only other bytes are another program's change, shown instead
// of overwritten.
TEST_F(QuilletTextViewControllerTest, OnlyOtherBytesAreAChangeByAnotherProgram) {
  // Gives the file a different modification time and leaves its bytes and access time alone. The
  // ASSERT inside ends only this lambda, not the test that calls it.
  const auto touch = [](const QString& file) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0) << file.toStdString();
  };
  struct Case {
    const char* name;
    std::function<void(const QString& package)> change;
    bool theirs;  // the editor shows the file's text, and what was typed is not saved
  };
  const std::vector<Case> cases = {
      {"its text touched", [&](const QString& package) { touch(package + "/TXT.rtf"); }, false},
      {"its text written anew with the same bytes",
       [](const QString& package) {
         const QString member = package + "/TXT.rtf";
         const QByteArray bytes = readFile(member);
         // Removing the file first means that a new one is created, instead of the old one being
         // rewritten in place.
         ASSERT_TRUE(QFile::remove(member));
         writeFile(member, bytes);
       },
       false},
      {"the whole package replaced by a copy",
       [&](const QString& package) {
         const QString copy = package + ".copy";
         ASSERT_TRUE(QDir().mkdir(copy));
         // QDir::Hidden includes dot files, which entryList() would otherwise leave out, so the
         // copy has the same members as the original.
         for (const QString& member : QDir(package).entryList(QDir::Files | QDir::Hidden))
           ASSERT_TRUE(QFile::copy(package + "/" + member, copy + "/" + member));
         touch(copy + "/TXT.rtf");
         // The old directory has to be gone before the rename, which does not replace an existing
         // package.
         ASSERT_TRUE(QDir(package).removeRecursively());
         ASSERT_TRUE(QDir().rename(copy, package));
       },
       false},
      {"other bytes", [](const QString& package) { RTFD::write(package, AttributedString(QStringLiteral("theirs"))); },
       true},
  };
  const QString A = QLatin1String(kApp);
  h.preferences.savePrefferedMode(true, A);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own document, /tmp/touched-1.txt and so on, so nothing the editor
    // remembers from one case affects the next.
    const QString doc = QStringLiteral("/tmp/touched-%1.txt").arg(++n);
    makeNote(A, doc, QStringLiteral("a"));
    front(A, doc);
    const QString path = noteFile(A, doc);
    QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
    // This save turns the single file into a package. The changes below depend on that, since they
    // reach for TXT.rtf inside it.
    type(QStringLiteral("b"));
    ASSERT_TRUE(QFileInfo(path).isDir());
    ASSERT_EQ(fileText(path), QStringLiteral("ab"));

    c.change(path);
    LogCapture logs;
    type(QStringLiteral("c"));
    // "ab" is on disk when the change is made: an ignored change lets "c" through to "abc", while
    // a foreign one wins and "c" is discarded.
    const QString expected = c.theirs ? QStringLiteral("theirs") : QStringLiteral("abc");
    EXPECT_EQ(fileText(path), expected);
    EXPECT_EQ(text().string(), expected);
    EXPECT_EQ(logs.contains("changed by another program"), c.theirs);
    if (c.theirs) continue;
    EXPECT_TRUE(text().document()->isUndoAvailable()) << "the editor was not reloaded";
    // The save of "c" must in turn become the state that the next comparison starts from, or "d"
    // would be mistaken for a conflict.
    type(QStringLiteral("d"));
    EXPECT_EQ(fileText(path), QStringLiteral("abcd")) << "and the next keystroke is saved too";
  }
}

TEST_F(QuilletTextViewControllerTest, FormatButtonsFollowTheCaretLine) {
  ButtonBarView& bar = *view->buttonBarView();
  front(QLatin1String(kApp));
  type(QStringLiteral("plain"));
  QTest::keyClick(&text(), Qt::Key_Return);
  type(QStringLiteral("bullet"));
  editor().bulletListClicked();
  QTest::keyClick(&text(), Qt::Key_Return);  // the next line continues the list
  QTest::keyClick(&text(), Qt::Key_Return);  // an empty item ends it
  // No list button is clicked for this line; its typed beginning, a number and a blank, is enough
  // for the number button to light up below.
  type(QStringLiteral("2 numbered"));
  // The positions are looked up only after all the editing, because list formatting may insert
  // characters ahead of the words.
  const QString all = text().string();
  const int bulletLine = all.indexOf(QStringLiteral("bullet"));
  const int numberLine = all.indexOf(QStringLiteral("2 numbered"));

  caretAt(bulletLine);
  EXPECT_TRUE(bar.bulletListButton()->isActivated());
  EXPECT_FALSE(bar.numberListButton()->isActivated());
  // Three characters in is between "n" and "u" of "numbered", so the state has to come from the
  // whole line, not from the character at the caret.
  caretAt(numberLine + 3);
  EXPECT_FALSE(bar.bulletListButton()->isActivated());
  EXPECT_TRUE(bar.numberListButton()->isActivated());
  // This relies on the step before, which left the number button on; at the end of the text there
  // is no character to judge by.
  caretAt(text().length());
  EXPECT_TRUE(bar.numberListButton()->isActivated()) << "a caret after the last character leaves them as they were";
  caretAt(1);
  EXPECT_FALSE(bar.numberListButton()->isActivated());
  EXPECT_FALSE(bar.taskListButton()->isActivated());
  editor().todoListClicked();
  // The caret is set again after the click so that the buttons are worked out anew for the first
  // line, now a task.
  caretAt(1);
  EXPECT_TRUE(bar.taskListButton()->isActivated());

  // Nothing is selected here, so the bold button has to follow the caret's own formatting.
  editor().boldClicked();
  EXPECT_TRUE(bar.boldButton()->isActivated());
  EXPECT_FALSE(bar.italicButton()->isActivated());
}

TEST_F(QuilletTextViewControllerTest, DeletionsElsewhereAndDefaultFonts) {
  showAppNote(QStringLiteral("note"));
  h.center.post(QStringLiteral("QuilletDeleted"), NoteContext{QStringLiteral("org.example.Other"), QStringLiteral("x")});
  EXPECT_TRUE(editor().currentNote()) << "another note's deletion changes nothing";
  // Observers receive payloads of any type under a name; one that is not a NoteContext must be
  // ignored rather than taken as a match.
  h.center.post(QStringLiteral("QuilletDeleted"), QStringLiteral("not a context"));
  EXPECT_TRUE(editor().currentNote());
  // Deleting through the manager posts the real notification. The editor then lets go of the note
  // but stays editable, ready for new text.
  manager->deleteNote(editor().currentNote());  // as the browser deletes it
  EXPECT_FALSE(editor().currentNote());
  EXPECT_TRUE(text().string().isEmpty());
  EXPECT_TRUE(text().isEditable());

  h.preferences.setDefaultFontSize(20);
  // The font is optional, so it is checked before the lines below dereference it.
  ASSERT_TRUE(text().typingAttributes().font);
  EXPECT_EQ(text().typingAttributes().font->pointSize, 20);
  const QString family = text().typingAttributes().font->family;
  h.preferences.setDefaultFontName(QStringLiteral("Courier"));
  EXPECT_EQ(text().typingAttributes().font->pointSize, 20) << "the typing font keeps its size";
  EXPECT_NE(text().typingAttributes().font->family, QString()) << family.toStdString();
}

TEST_F(QuilletTextViewControllerTest, TheBrowsersEditorFollowsTheSelection) {
  const QString A = QLatin1String(kApp);
  auto appNote = makeNote(A, A, QStringLiteral("app note"));
  auto docNote = makeNote(QStringLiteral("org.example.Other"), QStringLiteral("/tmp/found.txt"), QStringLiteral("doc"));
  CustomTextView browserView;
  QuilletTextViewController browser(h.center);
  browser.setNoteTextView(&browserView);
  // The editor starts out disabled, so the first selection also has to make the view visible
  // again.
  browser.disableUI();
  browser.setIsForBrowser(true);

  h.center.post(QStringLiteral("SelectedAppChanged"), App{A, appNote});
  EXPECT_EQ(browserView.string(), QStringLiteral("app note"));
  EXPECT_FALSE(browserView.isHidden());
  h.center.post(QStringLiteral("SelectedDocChanged"), docNote);
  EXPECT_EQ(browserView.string(), QStringLiteral("doc"));
  // A payload that holds no note clears the selection instead of leaving the previous document's
  // text in place.
  h.center.post(QStringLiteral("SelectedDocChanged"), QStringLiteral("no note"));
  EXPECT_TRUE(browserView.string().isEmpty());
  EXPECT_TRUE(browserView.isHidden()) << "without a note the browser's editor is disabled";

  // While a search is on, an application none of whose notes are found shows nothing.
  manager->searchController().setSearchText(QStringLiteral("found"));
  // "found" matches only the other note, through its document path /tmp/found.txt; "app note"
  // contains it neither in its text nor in its ID, so the selected application comes up empty.
  h.center.post(QStringLiteral("SelectedAppChanged"), App{A, appNote});
  EXPECT_FALSE(browser.currentNote());
  // The null note must be accepted: an application can be listed for its documents alone.
  h.center.post(QStringLiteral("SelectedAppChanged"), App{QStringLiteral("org.example.Other"), nullptr});
  EXPECT_FALSE(browser.currentNote()) << "its document matched, but it has no note of its own";
  manager->searchController().setSearchText(QStringLiteral("app note"));
  h.center.post(QStringLiteral("SelectedAppChanged"), App{A, appNote});
  EXPECT_EQ(browser.currentNote(), appNote) << "found by its text";
}

TEST_F(QuilletTextViewControllerTest, TypedAddressesBecomeLinks) {
  front(QLatin1String(kApp));
  // Typing goes on past the address, so the test also covers the caret and the formatting after
  // the link has been set.
  type(QStringLiteral("see https://example.org now"));
  const QString path = noteFile(QLatin1String(kApp), QLatin1String(kApp));
  const int at = text().string().indexOf(QStringLiteral("https"));
  EXPECT_EQ(text().attributesAt(at).link, QStringLiteral("https://example.org"));
  // The address is 19 characters long and starts at 4, so at + 19 = 23 is the blank. The link must
  // end there and not spread to the words typed next.
  EXPECT_FALSE(text().attributesAt(at + 19).link) << "the blank after it";
  EXPECT_EQ(text().string(), QStringLiteral("see https://example.org now")) << "typing went on where it was";
  // Reading the file back, not the view, shows that the link was part of a save.
  const auto saved = RTFD::read(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->attributesAt(at).link, QStringLiteral("https://example.org")) << "and the link is saved";
}

}  // namespace
}  // namespace quillet::test
