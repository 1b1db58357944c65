#include "notewindow/QuilletController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "notewindow/ButtonBarView.h"
#include "notewindow/NoteEditorFixture.h"
#include "shell/AppDelegate.h"
#include "shell/SettingsMenuController.h"
#include "store/QuilletsSearchController.h"

namespace quillet::test {
namespace {

// The names handed to posted(), which leaves other notifications out of the compared lists;
// ContextChanged, for one, shows up only where a test adds it.
const QStringList kModeAndStatus = {"AppModeEntered", "DocModeEntered", "HasNote", "HasNoNote"};

class QuilletControllerTest : public NoteEditorFixture {};

TEST_F(QuilletControllerTest, ContextSequencesChooseTheNoteShown) {
  struct Step {
    const char* app;
    const char* doc;
  };
  struct Case {
    const char* name;
    bool prefersDoc;
    std::vector<Step> steps;
    QString shown;           // the editor's text after the last step
    QStringList posted;      // mode and status posts over all steps
    NoteMode mode;
  };
  const QString A = QLatin1String(kApp);
  const std::vector<Case> cases = {
      // Every context change sets the preferred mode, which is announced also when it stays, and
      // that announcement loads the note of the new context.
      {"an application with its note", false, {{kApp, ""}}, "app note", {"AppModeEntered", "HasNote"}, NoteMode::app},
      {"an application without a note shows an empty editor", false, {{"org.example.Bare", ""}}, "",
       {"AppModeEntered", "HasNoNote"}, NoteMode::app},
      {"a document context in application mode shows the application's note", false, {{kApp, "/tmp/doc-a.txt"}},
       "app note", {"AppModeEntered", "HasNote", "AppModeEntered", "HasNote"}, NoteMode::app},
      {"document mode shows the document's note", true, {{kApp, "/tmp/doc-a.txt"}}, "doc a",
       {"AppModeEntered", "HasNote", "DocModeEntered", "HasNote"}, NoteMode::doc},
      {"document mode without a note of that document", true, {{kApp, "/tmp/doc-none.txt"}}, "",
       {"AppModeEntered", "HasNote", "DocModeEntered", "HasNoNote"}, NoteMode::doc},
      {"document mode is preferred, but there is no document", true, {{"org.example.Plain", ""}}, "plain note",
       {"AppModeEntered", "HasNote"}, NoteMode::app},
  };
  makeNote(A, A, QStringLiteral("app note"));
  makeNote(A, QStringLiteral("/tmp/doc-a.txt"), QStringLiteral("doc a"));
  h.installApp(QStringLiteral("org.example.Plain"));
  makeNote(QStringLiteral("org.example.Plain"), QStringLiteral("org.example.Plain"), QStringLiteral("plain note"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.preferences.savePrefferedMode(c.prefersDoc, A);
    h.preferences.savePrefferedMode(c.prefersDoc, QStringLiteral("org.example.Plain"));
    front(QStringLiteral("org.example.Reset"));
    log->clear();
    for (const Step& s : c.steps) front(QString::fromUtf8(s.app), QString::fromUtf8(s.doc));
    EXPECT_EQ(text().string(), c.shown);
    EXPECT_EQ(posted(kModeAndStatus), c.posted);
    EXPECT_EQ(title().mode(), c.mode);
    EXPECT_FALSE(text().isHidden());
    EXPECT_TRUE(text().isEditable());
  }
}

TEST_F(QuilletControllerTest, TheBrowsersSearchDoesNotHideNotesFromTheNoteWindow) {
  const QString A = QLatin1String(kApp);
  makeNote(A, QStringLiteral("/tmp/doc-a.txt"), QStringLiteral("doc a"));
  // Set before the context changes, so a lookup that went through the search would find no note,
  // show an empty editor and let the typing below create a second one.
  manager->searchController().setSearchText(QStringLiteral("matches nothing"));
  h.preferences.savePrefferedMode(true, A);
  front(A, QStringLiteral("/tmp/doc-a.txt"));
  EXPECT_EQ(text().string(), QStringLiteral("doc a"));
  type(QStringLiteral("!"));
  EXPECT_EQ(noteCount(), 1) << "typing edits the note found, it makes no second one";
}

TEST_F(QuilletControllerTest, WithoutAnApplicationTheEditorStaysHidden) {
  EXPECT_TRUE(text().isHidden()) << "hidden from the wiring on";
  log->clear();
  controller->handleContextChanged();  // the empty context the observer starts with
  EXPECT_EQ(posted(kModeAndStatus), (QStringList{"AppModeEntered", "HasNoNote"}));
  EXPECT_TRUE(text().isHidden());
  EXPECT_FALSE(text().isEditable());
  EXPECT_FALSE(view->buttonBarView()->bulletListButton()->isEnabled());
  front(QLatin1String(kApp));
  EXPECT_FALSE(text().isHidden());
  EXPECT_TRUE(view->buttonBarView()->bulletListButton()->isEnabled());
}

TEST_F(QuilletControllerTest, ObserversOfAContextChangeRunControllerStripWindowController) {
  // The note window controller registers after the view exists; its rule may switch the mode.
  NoteMode modeSeenByWindowController = NoteMode::doc;
  h.center.addObserver(QStringLiteral("ContextChanged"), this, [&](const Notification&) {
    modeSeenByWindowController = title().mode();
    h.center.post(QStringLiteral("SwitchToDocMode"));
  });
  makeNote(QLatin1String(kApp), QStringLiteral("/tmp/doc-a.txt"), QStringLiteral("doc a"));
  h.preferences.savePrefferedMode(false, QLatin1String(kApp));
  log->clear();
  front(QLatin1String(kApp), QStringLiteral("/tmp/doc-a.txt"));
  h.center.removeObserver(this);
  EXPECT_EQ(posted(QStringList(kModeAndStatus) << "ContextChanged" << "SwitchToDocMode").join(" "),
            (QStringList{"ContextChanged", "AppModeEntered", "HasNoNote", "SwitchToDocMode", "DocModeEntered",
                                         "HasNoNote",  // the application context
                                         "ContextChanged", "AppModeEntered", "HasNoNote", "SwitchToDocMode",
                                         "DocModeEntered", "HasNote"}).join(" "));  // then its document
  EXPECT_EQ(h.runner.runs().size(), 1) << "one script run for the switch, whatever modes it set";
  EXPECT_EQ(modeSeenByWindowController, NoteMode::app) << "the controller had set the preferred mode first";
  EXPECT_EQ(title().mode(), NoteMode::doc) << "the window controller has the last word";
  EXPECT_EQ(title().title(), QStringLiteral("/tmp/doc-a.txt"));
  EXPECT_EQ(text().string(), QStringLiteral("doc a"));
}

TEST_F(QuilletControllerTest, TypingIntoAnEmptyNoteCreatesOneFileRecordAndBadge) {
  struct Case {
    const char* name;
    bool prefersDoc;
    const char* doc;
    const char* expectedDoc;  // empty: the application note
    const char* created;
  };
  // The second case is the telling one: a document is in front, yet the mode and not the context
  // decides whose note is made.
  const std::vector<Case> cases = {
      {"no document: an application note", false, "", "", "AppNoteCreated"},
      {"application mode with a document: still the application's", false, "/tmp/doc-b.txt", "", "AppNoteCreated"},
      {"document mode: the document's", true, "/tmp/doc-b.txt", "/tmp/doc-b.txt", "DocNoteCreated"},
  };
  const QString A = QLatin1String(kApp);
  writeFile(QStringLiteral("/tmp/doc-b.txt"), "b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.preferences.savePrefferedMode(c.prefersDoc, A);
    front(QStringLiteral("org.example.Reset"));
    front(A, QString::fromUtf8(c.doc));
    // An empty expectedDoc stands for the application's note, whose document id is the application
    // id.
    const QString doc = *c.expectedDoc ? QString::fromUtf8(c.expectedDoc) : A;
    const QString path = noteFile(A, doc);
    const QUrl badge = *manager->badgeURLFor(A, doc);
    // The first two cases share this path, so the file of the earlier one must be gone before the
    // next may start.
    ASSERT_FALSE(QFileInfo::exists(path));

    const QStringList names = QStringList(kModeAndStatus) << "QuilletAdded" << "AppNoteCreated" << "DocNoteCreated"
                                                          << "QuilletDeleted" << "AppNoteDeleted" << "DocNoteDeleted";
    log->clear();
    type(QStringLiteral("Hi"));
    // Two characters are typed but one creation is posted: the second character must go into the
    // note that the first one made.
    EXPECT_EQ(posted(names), (QStringList{"QuilletAdded", QString::fromLatin1(c.created)}))
        << "created once, and no note status until the next mode change";
    EXPECT_EQ(noteCount(), 1);
    EXPECT_EQ(badgeCount(badge), 1);
    EXPECT_TRUE(QFileInfo(path).isDir()) << "saved as a package from the first edit on";
    EXPECT_EQ(fileText(path), QStringLiteral("Hi"));
    EXPECT_EQ(text().string(), QStringLiteral("Hi"));
    // Asserted because the next line goes through the note; creation must have attached it to the
    // editor.
    ASSERT_TRUE(editor().currentNote());
    EXPECT_EQ(editor().currentNote()->docID(), doc);

    log->clear();
    eraseAll();
    // Deletion is announced in the same pair as creation, the general name first and then the one
    // for the kind of note.
    EXPECT_EQ(posted(names), (QStringList{"QuilletDeleted", *c.expectedDoc ? "DocNoteDeleted" : "AppNoteDeleted"}));
    EXPECT_EQ(noteCount(), 0);
    EXPECT_EQ(badgeCount(badge), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(editor().currentNote());
    EXPECT_TRUE(text().isEditable()) << "ready for typing again";
    // An emptied text has no character left to take the colour from, so the typing attributes must
    // carry the theme's colour for what is typed next.
    EXPECT_EQ(text().typingAttributes().foregroundColor, themes.currentTheme().textColor);

    // Undo brings the emptied note back, as a new note of the same context.
    QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text().string(), QStringLiteral("Hi"));
    EXPECT_EQ(noteCount(), 1);
    EXPECT_EQ(fileText(path), QStringLiteral("Hi"));
    // Deletes the note that undo brought back, so that the next case finds neither a record nor a
    // file.
    eraseAll();
    EXPECT_EQ(noteCount(), 0);
  }
}

TEST_F(QuilletControllerTest, ABlankIsTextAndUndoDoesNotReachIntoAnotherNote) {
  const QString A = QLatin1String(kApp);
  front(A);
  type(QStringLiteral(" "));
  EXPECT_EQ(noteCount(), 1) << "a single blank is not empty";
  eraseAll();
  ASSERT_EQ(noteCount(), 0);
  front(QStringLiteral("org.example.Other"));
  // In the same context this key would bring the erased note back. Here it would put the blank
  // into another application's editor and create a note there.
  QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(noteCount(), 0) << "the history was cleared when another context's note was shown";
  EXPECT_TRUE(text().string().isEmpty());
}

TEST_F(QuilletControllerTest, ARefusedCreationKeepsWhatWasTyped) {
  // A document id that climbs out of the notes folder can have no note file.
  h.preferences.savePrefferedMode(true, QLatin1String(kApp));
  // Document mode is preferred beforehand, so the typing below asks for a note under this very id.
  front(QLatin1String(kApp), QStringLiteral("/../../../outside.txt"));
  ASSERT_EQ(title().mode(), NoteMode::doc);
  LogCapture logs;
  type(QStringLiteral("ab"));
  EXPECT_EQ(text().string(), QStringLiteral("ab"));
  EXPECT_EQ(noteCount(), 0);
  EXPECT_FALSE(editor().currentNote());
  EXPECT_TRUE(logs.contains("the text stays in the editor"));
  // This status is not the NotSaved one of a failing store, where the typed text is kept for a
  // later try.
  EXPECT_EQ(status(), QString::fromUtf8(QuilletTextViewController::StatusTexts::CannotSave));
}

// Notes hold what does not belong in a system log (a password jotted down, an address): at every
// level, the log says lengths, ids and file names, never the text.
TEST_F(QuilletControllerTest, NoLogLineHoldsTheNotesText) {
  const QString A = QLatin1String(kApp), doc = QStringLiteral("/tmp/doc-secret.txt");
  const std::string typed = "hunter2", theirs = "Baker Street";
  h.preferences.setDebugMode(true);
  h.preferences.savePrefferedMode(true, A);
  LogCapture logs;
  front(A, doc);
  QGuiApplication::clipboard()->setText(QString::fromStdString(typed));
  QTest::keyClick(&text(), Qt::Key_V, Qt::ControlModifier);  // creates the note with all of it
  type(QStringLiteral("?"));                                  // and saves it again
  ASSERT_EQ(noteCount(), 1);
  ASSERT_EQ(fileText(noteFile(A, doc)), QString::fromStdString(typed + "?"));
  RTFD::write(noteFile(A, doc), AttributedString(QString::fromStdString(theirs)));
  type(QStringLiteral("!"));  // shows what another program wrote
  ASSERT_EQ(text().string(), QString::fromStdString(theirs));
  front(QStringLiteral("org.example.Other"));
  front(A, doc);
  ASSERT_EQ(text().string(), QString::fromStdString(theirs));
  eraseAll();  // deletes the note
  ASSERT_EQ(noteCount(), 0);

  ASSERT_TRUE(logs.contains("content is")) << "the creation is still logged";
  for (const std::string& line : logs.lines()) {
    for (const std::string& secret : {typed, theirs}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

TEST_F(QuilletControllerTest, ANoteIsCreatedAllOrNothingAndTextTypedMeanwhileIsKept) {
  struct Case {
    const char* name;
    // Run after the write failure is lifted. It acts on the text still waiting in the editor, so
    // it must not type that text again.
    std::function<void()> recover;  // once the store works again
    QString saved;                  // the note's text afterwards
  };
  const QString A = QLatin1String(kApp), other = QStringLiteral("org.example.Other");
  const QString notSaved = QString::fromUtf8(QuilletTextViewController::StatusTexts::NotSaved);
  // Three independent ways to the same result. The timer case only waits, the keystroke case adds
  // its "!" to the saved text, and the quitting case saves without touching the editor.
  const std::vector<Case> cases = {
      {"the retry timer", [&] { QTRY_VERIFY(editor().currentNote()); }, "Hi"},
      {"the next keystroke", [&] {
         // Returning to the context has loaded the text anew, so the caret is moved to its end
         // before typing; otherwise the result might not read "Hi!".
         QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
         type(QStringLiteral("!"));
       }, "Hi!"},
      {"quitting", [] { EXPECT_TRUE(AppDelegate::standardServices().savePendingNotes()); }, "Hi"},
  };
  h.preferences.savePrefferedMode(false, A);
  const QString path = noteFile(A, A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Going away and back makes front(A) a change of context even though the previous case ended
    // in A.
    front(other);
    front(A);
    // From here on the store refuses writes, so creating the record fails while the note folder
    // itself still works. The file must not be left behind alone.
    manager->store()->setWriteFailureForTesting(QStringLiteral("disk full"));
    log->clear();
    type(QStringLiteral("Hi"));
    EXPECT_EQ(text().string(), QStringLiteral("Hi")) << "nothing typed is dropped";
    EXPECT_FALSE(editor().currentNote());
    EXPECT_EQ(noteCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(path)) << "no file without a record";
    EXPECT_EQ(posted({"QuilletAdded", "AppNoteCreated"}), QStringList());
    EXPECT_EQ(status(), notSaved);

    // Coming back to the context brings the typed text back.
    front(other);
    // Unsaved text belongs to the context it was typed in and must not show up in another
    // application's editor.
    EXPECT_EQ(text().string(), QString());
    front(A);
    EXPECT_EQ(text().string(), QStringLiteral("Hi"));
    EXPECT_EQ(status(), notSaved);
    EXPECT_EQ(noteCount(), 0);

    // Lifted only after the round trip, so the text that came back was held in memory and not read
    // from a note.
    manager->store()->clearWriteFailureForTesting();
    c.recover();
    EXPECT_EQ(noteCount(), 1);
    EXPECT_EQ(fileText(path), c.saved);
    if (!editor().currentNote()) front(A);  // quitting leaves the window as it is; a later start shows the note
    ASSERT_TRUE(editor().currentNote());
    EXPECT_EQ(text().string(), c.saved);
    // The notice must go once the text is saved; QString() also matches an empty status.
    EXPECT_EQ(status(), QString());
    QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("."));
    EXPECT_EQ(fileText(path), c.saved + QStringLiteral(".")) << "saved as any note is";
    eraseAll();
    // The next case expects that no record exists while the store is failing, so a leftover note
    // would spoil its counts.
    ASSERT_EQ(noteCount(), 0);
  }
}

TEST_F(QuilletControllerTest, AnotherSpellingOfTheDocumentShowsItsNote) {
  const QString A = QLatin1String(kApp);
  // The accented letter is the single code point U+00E9 in one path and "e" followed by the
  // combining U+0301 in the other. They look alike but differ as strings.
  const QString composed = QStringLiteral("/tmp/r\u00e9sum\u00e9.txt"), decomposed = QStringLiteral("/tmp/re\u0301sume\u0301.txt");
  makeNote(A, composed, QStringLiteral("my notes"));
  h.preferences.savePrefferedMode(true, A);
  front(A, decomposed);
  ASSERT_TRUE(editor().currentNote());
  EXPECT_EQ(text().string(), QStringLiteral("my notes"));
  QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
  type(QStringLiteral("!"));
  EXPECT_EQ(fileText(noteFile(A, composed)), QStringLiteral("my notes!"));
  // The two spellings lead to different file paths, so the edit must go to the file of the note
  // that was found, not to one derived from the current context.
  EXPECT_FALSE(QFileInfo::exists(noteFile(A, decomposed)));
  EXPECT_EQ(noteCount(), 1);
}

TEST_F(QuilletControllerTest, SwitchRequestsReloadEvenInTheSameMode) {
  const QString A = QLatin1String(kApp);
  auto note = makeNote(A, QStringLiteral("/tmp/doc-a.txt"), QStringLiteral("doc a"));
  h.preferences.savePrefferedMode(true, A);
  front(A, QStringLiteral("/tmp/doc-a.txt"));
  ASSERT_EQ(title().mode(), NoteMode::doc);
  RTFD::write(noteFile(A, QStringLiteral("/tmp/doc-a.txt")), AttributedString(QStringLiteral("edited elsewhere")));
  log->clear();
  const auto runs = h.runner.runs().size();
  h.center.post(QStringLiteral("SwitchToDocMode"));
  EXPECT_EQ(posted(kModeAndStatus), (QStringList{"DocModeEntered", "HasNote"})) << "the same mode is announced again";
  EXPECT_EQ(text().string(), QStringLiteral("edited elsewhere"));
  h.waitForRetrievals();
  EXPECT_EQ(h.runner.runs().size(), runs + 1) << "the document in front is looked up again";
  h.center.post(QStringLiteral("SwitchToAppMode"));
  EXPECT_EQ(title().mode(), NoteMode::app);
  EXPECT_TRUE(text().string().isEmpty()) << "the application has no note of its own";
}

TEST_F(QuilletControllerTest, FormattingButtonsDriveTheTextProcessor) {
  front(QLatin1String(kApp));
  type(QStringLiteral("one"));
  ButtonBarView& bar = *view->buttonBarView();
  QTest::mouseClick(bar.bulletListButton(), Qt::LeftButton);
  // The button puts the bullet and a blank before the line; the second click below takes both away
  // again, leaving "one".
  EXPECT_EQ(text().string(), QString(QChar(TextProcessor::kBullet)) + QStringLiteral(" one"));
  EXPECT_EQ(fileText(noteFile(QLatin1String(kApp), QLatin1String(kApp))), text().string()) << "and it is saved";
  QTest::mouseClick(bar.bulletListButton(), Qt::LeftButton);
  EXPECT_EQ(text().string(), QStringLiteral("one"));
  // The line is plain again at this point, so numbering starts from "one" and not from a bulleted
  // line.
  QTest::mouseClick(bar.numberListButton(), Qt::LeftButton);
  EXPECT_TRUE(text().string().startsWith(QStringLiteral("1 ")));
  QTest::mouseClick(bar.boldButton(), Qt::LeftButton);
  // The font is optional and the next line dereferences it. Bold is looked for in the typing
  // attributes, which apply to the text typed next.
  ASSERT_TRUE(text().typingAttributes().font);
  EXPECT_TRUE(text().typingAttributes().font->bold);
  EXPECT_TRUE(bar.boldButton()->isActivated());
}

TEST_F(QuilletControllerTest, SettingsButtonPopsTheSameMenuEachTime) {
  QMenu& menu = controller->settingsMenuController().settingsMenu();
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(view->buttonBarView()->settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(&controller->settingsMenuController().settingsMenu(), &menu);
    // Hidden again so that the second click has to show the menu itself; left open, it would pass
    // the visibility check without being popped up.
    menu.hide();
  }
}

TEST_F(QuilletControllerTest, FocusRequestOnlyForAVisibleEditableEditor) {
  front(QLatin1String(kApp));
  type(QStringLiteral("abc"));
  // The caret is put at the start, away from where a granted request would move it, so an ignored
  // request can be told from a granted one.
  text().setSelectedRange({0, 0});
  view->hide();
  h.center.post(QStringLiteral("FirstResponderRequest"));
  EXPECT_EQ(text().selectedRange(), (TextRange{0, 0})) << "a hidden window changes nothing";
  view->show();
  // Each condition is tried alone: first a hidden view with an editable text, now a visible view
  // with a text that cannot be edited.
  text().setEditable(false);
  h.center.post(QStringLiteral("FirstResponderRequest"));
  EXPECT_EQ(text().selectedRange(), (TextRange{0, 0}));
  text().setEditable(true);
  h.center.post(QStringLiteral("FirstResponderRequest"));
  // "abc" has three characters, so the end is position 3 with nothing selected.
  EXPECT_EQ(text().selectedRange(), (TextRange{3, 0})) << "the caret goes to the end";
}

}  // namespace
}  // namespace quillet::test
