/*
 * Works the script browser window with real clicks and keys, over a scratch scripts folder and
 * /bin/sh. BrowserHarness builds the window in open(), after the test has put its scripts on disk.
 * Clicking a row loads the script and checks its syntax, an edit turns Save on, and Run executes
 * the editor's text and shows what it printed. Selecting another script, closing the window or
 * quitting with unsaved changes asks first, and the harness answers from a queue. Other tests
 * change or remove files behind the window's back and pin down what the editor and the buttons do
 * then.
 */
#include "scriptbrowser/ScriptBrowserWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "context/DocumentRetriever.h"
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/scripting/ShellScriptController.h"
#include "platform/scripting/ShellScriptView.h"
#include "scriptbrowser/AddScriptWindowController.h"
#include "scriptbrowser/ScriptCell.h"
#include "widgets/ConfirmDeleteWindowController.h"
#include "widgets/DeletableTableView.h"
#include "widgets/SegmentedControl.h"

namespace quillet {
namespace {

using Answer = ScriptBrowserWindowController::UnsavedChangesAnswer;

// The script browser over a scratch scripts folder and application registry; scripts really run,
// with the retrievals' runner. The question about unsaved changes is answered from `answers`.
struct BrowserHarness : test::ContextHarness {
  // Declared before the browser and so destroyed after it, which keeps the registry shared for the
  // browser's whole life.
  ScopedShared<ApplicationRegistry> sharedRegistry{registry};
  ProcessScriptRunner shellRunner;
  // Stays empty until open(). It comes after shellRunner so that the window is gone before the
  // runner it was given; the other objects it is given belong to the base and live longer still.
  std::unique_ptr<ScriptBrowserWindowController> browser;
  // Used up from the front, one for each question.
  std::vector<Answer> answers;
  // The script names the questions were about, in the order they were asked.
  QStringList asked;

  explicit BrowserHarness(int timeLimitMs = ProcessScriptRunner::kDefaultTimeLimitMs)
      : shellRunner(QStringLiteral("/bin/sh"), timeLimitMs) {}

  // Writes the file directly, with no word to the script manager, so the tests call it before
  // open(). With `install` false the script belongs to an application that is not installed.
  QString put(const QString& id, const QByteArray& text, bool install = true) {
    if (install) installApp(id);
    const QString path = scriptPath(id);
    test::writeFile(path, text);
    return path;
  }
  // `standIn`: the answers come from `answers`, not from a question on screen.
  void open(bool standIn = true) {
    browser = std::make_unique<ScriptBrowserWindowController>(center, scripts, shellRunner, workspace,
                                                              QStringLiteral("/bin/sh"));
    if (standIn) browser->setUnsavedChangesQuestion([this](QWidget*, const QString& name) {
      asked << name;
      EXPECT_FALSE(answers.empty()) << "asked about " << name.toStdString();
      // An unexpected question has already failed the test; answering cancel lets it run on
      // without taking from an empty vector.
      if (answers.empty()) return Answer::cancel;
      const Answer answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
    browser->showWindow();
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only open(), not
    // the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser->window()));
  }

  DeletableTableView* table() const { return browser->scriptsTableView(); }
  // Sorted, so that the expectations do not depend on the order in which the table lists the
  // scripts. rowOf() searches the unsorted urls(), whose positions are the table's rows.
  QStringList rows() const {
    QStringList names;
    for (const QUrl& url : browser->urls()) names << ScriptCell::scriptName(url);
    names.sort();
    return names;
  }
  // Gives -1 for a script that is not listed, which click() turns into a failure.
  int rowOf(const QString& id) const { return int(browser->urls().indexOf(scripts.scriptURLFor(id))); }
  ScriptCell* cell(const QString& id) const { return qobject_cast<ScriptCell*>(table()->viewAt(rowOf(id))); }
  void click(const QString& id) {
    const int row = rowOf(id);
    ASSERT_GE(row, 0) << id.toStdString() << " is not listed";
    // visualRect() is in the viewport's coordinates, so the click has to go to the viewport and
    // not to the table around it.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(row, 0)).center());
  }
  // Aims three pixels above the lower edge, which is free only as long as the rows do not fill the
  // viewport.
  void clickBelowTheRows() {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(10, table()->viewport()->height() - 3));
  }
  // Segment 1 lists all scripts, segment 0 only those whose application is installed.
  void showAll() { QTest::mouseClick(browser->filterSegControl()->segment(1), Qt::LeftButton); }
  // Types `text` as keys, line ends as Return.
  void keys(const QString& text) {
    for (const QChar c : text) {
      if (c == QLatin1Char('\n')) {
        QTest::keyClick(browser->editorView(), Qt::Key_Return);
      } else {
        // The event carries the character as its text, so one without a key code of its own, such
        // as é, arrives as well.
        QTest::sendKeyEvent(QTest::Click, browser->editorView(), Qt::Key_unknown, QString(c), {});
      }
    }
  }
  void type(const QString& text) {
    browser->editorView()->moveCursor(QTextCursor::End);
    keys(text);
  }
  // The first key replaces the selection, so this is an edit like a user's and can be undone.
  void replaceText(const QString& text) {
    browser->editorView()->selectAll();
    keys(text);
  }
  QString editorText() const { return browser->editorView()->source(); }
  QString result() const { return browser->resultTextView()->toPlainText(); }
  QString message() const { return browser->messageLabel()->text(); }
  // Save, Run, Compile and Delete, in this order.
  std::vector<bool> buttons() const {
    return {browser->saveButon()->isEnabled(), browser->runButton()->isEnabled(),
            browser->compileButton()->isEnabled(), browser->deleteScriptbutton()->isEnabled()};
  }
  // Call this only after the click on Run, which turns the label to "Stop" at once. Before it the
  // label still reads "Run" and the wait would end immediately.
  void waitForTheRun() {
    ASSERT_TRUE(test::spinUntil([&] { return browser->runButton()->text() == QLatin1String("Run"); }));
  }
};

// What buttons() gives when the editor holds no script and no row is selected.
const std::vector<bool> kNone{false, false, false, false};
// An unchanged script of an installed application: there is nothing to save, but the rest can be
// used.
const std::vector<bool> kInstalled{false, true, true, true};
// Without its application a script can be neither run nor checked, only deleted.
const std::vector<bool> kNotInstalled{false, false, false, true};

TEST(ScriptBrowserWindowControllerTest, ListsTheUsableScriptsOrAllWithTheirApplicationsLooks) {
  BrowserHarness h;
  h.put("org.example.A", "echo a\n");
  h.put("b.c", "echo b\n");
  h.put("org.example.Gone", "echo gone\n", false);
  h.open();
  EXPECT_EQ(h.browser->filterSegControl()->selectedSegment(), 0);
  EXPECT_EQ(h.rows(), (QStringList{"b.c", "org.example.A"}));
  EXPECT_EQ(h.editorText(), QString());
  EXPECT_TRUE(h.browser->editorView()->isReadOnly());
  EXPECT_EQ(h.buttons(), kNone);
  EXPECT_EQ(h.browser->horizSplitView()->orientation(), Qt::Horizontal);
  EXPECT_EQ(h.browser->vertSplitView()->orientation(), Qt::Vertical);

  h.showAll();
  EXPECT_EQ(h.rows(), (QStringList{"b.c", "org.example.A", "org.example.Gone"}));
  // A script whose application is missing is drawn at half opacity. The first pair spells out its
  // type so that the second can be plain braces.
  for (const auto& [id, alpha] : {std::pair{"org.example.A", 1.0}, {"org.example.Gone", 0.5}}) {
    SCOPED_TRACE(id);
    ScriptCell* cell = h.cell(QLatin1String(id));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->fullText(), QLatin1String(id));
    EXPECT_FALSE(cell->imageView()->pixmap().isNull());
    EXPECT_DOUBLE_EQ(cell->alphaValue(), alpha);
  }
  QTest::mouseClick(h.browser->filterSegControl()->segment(0), Qt::LeftButton);
  EXPECT_EQ(h.rows(), (QStringList{"b.c", "org.example.A"}));
}

TEST(ScriptBrowserWindowControllerTest, ASelectedScriptIsLoadedCheckedAndEditable) {
  BrowserHarness h;
  const QString a = h.put("org.example.A", "echo a\n");
  h.put("org.example.Gone", "echo gone\n", false);
  h.open();
  h.click("org.example.A");
  EXPECT_EQ(h.editorText(), QStringLiteral("echo a\n"));
  EXPECT_EQ(h.browser->currentScriptURL(), QUrl::fromLocalFile(a));
  EXPECT_EQ(h.buttons(), kInstalled);
  // Nobody has clicked Compile yet; selecting the script is enough to have it checked.
  EXPECT_EQ(h.result(), QStringLiteral("No syntax errors."));

  h.showAll();
  h.click("org.example.Gone");
  EXPECT_EQ(h.editorText(), QStringLiteral("echo gone\n"));
  EXPECT_EQ(h.buttons(), kNotInstalled);

  // Clicking beside the rows clears the selection; the script stays, and Delete does nothing.
  h.clickBelowTheRows();
  EXPECT_EQ(h.table()->selectedRow(), -1);
  EXPECT_EQ(h.editorText(), QStringLiteral("echo gone\n"));
  QTest::mouseClick(h.browser->deleteScriptbutton(), Qt::LeftButton);
  EXPECT_FALSE(h.browser->confirmDeleteWindowController());

  // No row is selected any more, yet the script can still be edited. Save comes on, while Run and
  // Compile stay off because the application is missing.
  h.type("echo more\n");
  EXPECT_EQ(h.buttons(), (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(h.browser->canSave());
}

TEST(ScriptBrowserWindowControllerTest, CompilingShowsTheLineOfASyntaxError) {
  BrowserHarness h;
  h.put("org.example.A", "echo a\necho b\nfi\necho c\n");
  h.open();
  h.click("org.example.A");  // checked at once
  // The third line closes an "if" that was never opened. The words after the line number are those
  // of the dash shell, so this expectation depends on what /bin/sh is.
  EXPECT_EQ(h.result(), QStringLiteral("Line 3: Syntax error: \"fi\" unexpected"));
  // The line at fault is selected in the editor, and "fi" is all that stands on it.
  EXPECT_EQ(h.browser->editorView()->textCursor().selectedText(), QStringLiteral("fi"));

  h.replaceText("if true; then\n  echo x\nfi\n");
  QTest::mouseClick(h.browser->compileButton(), Qt::LeftButton);
  EXPECT_EQ(h.result(), QStringLiteral("No syntax errors."));
  EXPECT_TRUE(h.browser->canSave());  // checking changes nothing
}

TEST(ScriptBrowserWindowControllerTest, RunShowsWhatTheScriptPrintedForTheApplicationInFront) {
  BrowserHarness h;
  // The bars between the values make an empty variable visible, so one comparison covers all four.
  const QByteArray text =
      "printf '%s|%s|%s|%s\\n' \"$QUILLET_APP_ID\" \"$QUILLET_PID\" \"$QUILLET_WINDOW_ID\" \"$QUILLET_WINDOW_TITLE\"\n"
      "echo oops >&2\n";
  const QString a = h.put("org.example.A", text);
  // The application in front is not the one the script belongs to, so the output shows that the
  // variables describe the former.
  h.workspace.activate(RunningApplication{QStringLiteral("org.example.Front"), 42, 7, QStringLiteral("Doc — Front")});
  h.open();
  h.click("org.example.A");
  QTest::mouseClick(h.browser->runButton(), Qt::LeftButton);
  EXPECT_EQ(h.browser->runButton()->text(), QStringLiteral("Stop"));
  h.waitForTheRun();
  // Standard output comes first, and what went to the error stream follows under its own heading.
  EXPECT_EQ(h.result(), QStringLiteral("org.example.Front|42|7|Doc — Front\nError output:\noops\n"));

  // What runs is the text in the editor; the file keeps what was saved.
  h.replaceText("echo edited\n");
  QTest::mouseClick(h.browser->runButton(), Qt::LeftButton);
  h.waitForTheRun();
  EXPECT_EQ(h.result(), QStringLiteral("edited\n"));
  EXPECT_EQ(test::readFile(a), text);
}

TEST(ScriptBrowserWindowControllerTest, StopEndsAHangingScriptAndWhatItStarted) {
  BrowserHarness h;
  const QString pidFile = h.dir.filePath("pid");
  // The shell writes the process id of its background sleep to the file and then waits, so that
  // both processes are alive when Stop is clicked.
  h.put("org.example.A", "sleep 30 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n");
  h.open();
  h.click("org.example.A");
  QTest::mouseClick(h.browser->runButton(), Qt::LeftButton);
  // The shell creates the file before echo fills it, so the test waits for content and not for the
  // file to exist.
  ASSERT_TRUE(test::spinUntil([&] { return !test::readFile(pidFile).trimmed().isEmpty(); }));
  const pid_t sleeper = test::readFile(pidFile).trimmed().toInt();
  ASSERT_GT(sleeper, 0);
  EXPECT_EQ(h.browser->runButton()->text(), QStringLiteral("Stop"));  // the window kept working meanwhile
  // The same button stops the run while it reads "Stop".
  QTest::mouseClick(h.browser->runButton(), Qt::LeftButton);
  EXPECT_EQ(h.browser->runButton()->text(), QStringLiteral("Run"));
  EXPECT_EQ(h.result(), QStringLiteral("Stopped."));
  // The label and the result change at once, but the processes may take a moment to end. Looking
  // for the child before no run is pending could still find it.
  ASSERT_TRUE(test::spinUntil([&] { return h.browser->scriptController().pendingRuns() == 0; }));
  // Signal 0 sends nothing and only asks whether the process exists, so a result other than 0
  // means it is gone.
  EXPECT_NE(::kill(sleeper, 0), 0) << "the script's child outlived the stop";
}

TEST(ScriptBrowserWindowControllerTest, ARunPastTheTimeLimitIsEndedAndSaysSo) {
  // With a limit of 300 ms the script's 30 seconds of sleep are cut short almost at once.
  BrowserHarness h(300);
  h.put("org.example.A", "sleep 30\n");
  h.open();
  h.click("org.example.A");
  QTest::mouseClick(h.browser->runButton(), Qt::LeftButton);
  h.waitForTheRun();
  EXPECT_TRUE(h.result().contains(QLatin1String("ran longer than 300 ms"))) << h.result().toStdString();
}

// Collects the ids that were retrieved. A failure is not recorded, so it leaves `ids` empty and
// shows up as a wait that runs out.
struct Retrievals : DocumentRetrieverClient {
  QStringList ids;
  void retrieved(const QString& docID, const QString&, const RunningApplication&) override { ids << docID; }
  void failed(const QString&, const QString&, const RunningApplication&) override {}
};

TEST(ScriptBrowserWindowControllerTest, SaveWritesUTF8AndTheNextRetrievalRunsTheSavedText) {
  BrowserHarness h;
  const QString a = h.put("org.example.A", "echo old\n");
  h.open();
  h.click("org.example.A");
  h.replaceText(QStringLiteral("echo new-é\n"));
  QTest::mouseClick(h.browser->saveButon(), Qt::LeftButton);
  // The é is one character but two bytes in UTF-8, C3 A9, so a file written in Latin-1 would not
  // match.
  EXPECT_EQ(test::readFile(a), "echo new-\xc3\xa9\n");
  EXPECT_EQ(h.buttons(), kInstalled);
  EXPECT_EQ(h.editorText(), QStringLiteral("echo new-é\n"));
  EXPECT_EQ(h.message(), QString());
  // Saving leaves the text as it was being edited.
  EXPECT_EQ(h.browser->editorView()->textCursor().position(), h.editorText().size());
  // The history of edits survives, which it would not if saving loaded the file into the editor
  // anew.
  EXPECT_TRUE(h.browser->editorView()->document()->isUndoAvailable());

  Retrievals client;
  // The retriever shares the runner and the script manager with the window but knows nothing of
  // its editor, so it can get the new text only from the saved file.
  DocumentRetriever retriever(&client, h.shellRunner, h.scripts, h.preferences);
  retriever.retrieveDocIDfor(QStringLiteral("org.example.A"));
  ASSERT_TRUE(test::spinUntil([&] { return !client.ids.isEmpty(); }));
  EXPECT_EQ(client.ids, QStringList{QStringLiteral("new-é")});
}

TEST(ScriptBrowserWindowControllerTest, AScriptThatCannotBeOpenedLeavesNoScriptToSaveInto) {
  // In "latin1" the byte E9 would open a three-byte UTF-8 sequence, but a line end follows it.
  // "huge" is a single byte over the limit.
  struct Case {
    const char* name;
    QByteArray bytes;
    bool vanish;  // removed after it was listed
    const char* reason;
  } cases[] = {
      {"latin1", "echo caf\xe9\n", false, "not UTF-8 text"},
      {"huge", QByteArray(ShellScript::kMaxFileSize + 1, '#'), false, "larger than 1 MiB"},
      {"vanished", "echo v\n", true, "no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserHarness h;
    const QString good = h.put("org.example.Good", "echo good\n");
    const QString bad = h.put("org.example.Bad", c.bytes);
    h.open();
    // Loading a good script first gives the editor a text and a file that the failed load must let
    // go of. If either stayed, a later Save could write into the wrong script.
    h.click("org.example.Good");
    if (c.vanish) QFile::remove(bad);
    h.click("org.example.Bad");
    EXPECT_TRUE(h.message().contains(QLatin1String("org.example.Bad cannot be opened"))) << h.message().toStdString();
    EXPECT_TRUE(h.message().contains(QLatin1String(c.reason))) << h.message().toStdString();
    EXPECT_EQ(h.editorText(), QString());
    EXPECT_FALSE(h.browser->currentScript());
    EXPECT_EQ(h.buttons(), (std::vector<bool>{false, false, false, true})) << "it can still be deleted";
    h.type("typed\n");  // the empty editor takes nothing
    EXPECT_EQ(h.editorText(), QString());
    // Called directly because the button is disabled, so that the refusal does not rest on the
    // button alone.
    EXPECT_FALSE(h.browser->saveClicked());
    EXPECT_EQ(test::readFile(good), "echo good\n");
    if (!c.vanish) {
      EXPECT_EQ(test::readFile(bad), c.bytes);
    } else {
      EXPECT_FALSE(QFileInfo::exists(bad));
    }
    // The row is still selected, so the script can be deleted through the sheet, even the one
    // whose file is already gone.
    QTest::mouseClick(h.browser->deleteScriptbutton(), Qt::LeftButton);
    ConfirmDeleteWindowController* sheet = h.browser->confirmDeleteWindowController();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->yesButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(bad));
    EXPECT_EQ(h.rows(), QStringList{"org.example.Good"});
    EXPECT_EQ(test::readFile(good), "echo good\n");
  }
}

TEST(ScriptBrowserWindowControllerTest, AFailedSaveKeepsTheEditedTextAndSaysWhy) {
  struct Case {
    const char* reason;
    std::function<void(const QString&)> change;  // done to the file behind the window's back
  } cases[] = {
      {"read-only", [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup); }},
      {"no longer exists", [](const QString& path) { QFile::remove(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    BrowserHarness h;
    const QString a = h.put("org.example.A", "echo a\n");
    h.open();
    h.click("org.example.A");
    h.type("echo edited\n");
    // The file changes after the edit and before Save, so only the save itself can come upon it.
    c.change(a);
    QTest::mouseClick(h.browser->saveButon(), Qt::LeftButton);
    EXPECT_TRUE(h.message().contains(QLatin1String("org.example.A was not saved"))) << h.message().toStdString();
    EXPECT_TRUE(h.message().contains(QLatin1String(c.reason))) << h.message().toStdString();
    EXPECT_EQ(h.editorText(), QStringLiteral("echo a\necho edited\n"));
    EXPECT_TRUE(h.browser->canSave());
    EXPECT_TRUE(h.browser->saveButon()->isEnabled());
    // The removed file is normally absent here. Had Save made it again, it would hold the edited
    // text and fail this comparison.
    if (QFileInfo::exists(a)) {
      EXPECT_EQ(test::readFile(a), "echo a\n");
    }
  }
}

TEST(ScriptBrowserWindowControllerTest, ChangingTheScriptAsksAboutUnsavedChanges) {
  struct Case {
    Answer answer;
    QByteArray fileAfter;
    const char* shown;  // the script in the editor afterwards
  } cases[] = {
      {Answer::save, "echo a\necho edited\n", "org.example.B"},
      {Answer::discard, "echo a\n", "org.example.B"},
      {Answer::cancel, "echo a\n", "org.example.A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    BrowserHarness h;
    const QString a = h.put("org.example.A", "echo a\n");
    h.put("org.example.B", "echo b\n");
    h.open();
    h.click("org.example.A");
    h.click("org.example.A");  // the same script again is no change
    h.type("echo edited\n");
    // Just one answer is queued, so a second question for the same click would fail the test.
    h.answers = {c.answer};
    h.click("org.example.B");
    EXPECT_EQ(h.asked, QStringList{"org.example.A"});
    EXPECT_EQ(test::readFile(a), c.fileAfter);
    EXPECT_EQ(h.browser->currentScriptURL(), h.scripts.scriptURLFor(QLatin1String(c.shown)));
    // Selection and editor must agree again: after Cancel the row of A is selected, although the
    // click went to B.
    EXPECT_EQ(h.table()->selectedRow(), h.rowOf(QLatin1String(c.shown)));
    if (c.answer == Answer::cancel) {
      EXPECT_EQ(h.editorText(), QStringLiteral("echo a\necho edited\n"));
      EXPECT_TRUE(h.browser->canSave());
    } else {
      EXPECT_EQ(h.editorText(), QStringLiteral("echo b\n"));
    }
  }
}

TEST(ScriptBrowserWindowControllerTest, ClosingAsksAboutUnsavedChangesAndKeepsTheWindowsState) {
  struct Case {
    Answer answer;
    bool closed;
    const char* editorAfter;
    QByteArray fileAfter;
  } cases[] = {
      {Answer::cancel, false, "echo a\necho edited\n", "echo a\n"},
      {Answer::discard, true, "echo a\n", "echo a\n"},
      {Answer::save, true, "echo a\necho edited\n", "echo a\necho edited\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    BrowserHarness h;
    const QString a = h.put("org.example.A", "echo a\n");
    // This second script is listed only when all are shown, so two rows after reopening prove that
    // the filter was kept.
    h.put("org.example.Gone", "echo gone\n", false);
    h.open();
    h.showAll();
    h.click("org.example.A");
    h.type("echo edited\n");
    h.answers = {c.answer};
    // close() goes through the window's close event, which the window can refuse, as it does after
    // Cancel.
    h.browser->window()->close();
    EXPECT_EQ(h.browser->window()->isVisible(), !c.closed);
    EXPECT_EQ(h.editorText(), QLatin1String(c.editorAfter));
    EXPECT_EQ(test::readFile(a), c.fileAfter);
    h.browser->showWindow();
    EXPECT_EQ(h.browser->filterSegControl()->selectedSegment(), 1);
    EXPECT_EQ(h.rows().size(), 2);
    EXPECT_EQ(h.browser->currentScriptURL(), QUrl::fromLocalFile(a));
    // The script stays loaded while the window is closed. Discard has put the saved text back, so
    // the rejected edit does not return with the window.
    EXPECT_EQ(h.editorText(), QLatin1String(c.editorAfter));
  }
  // Without changes nothing is asked.
  BrowserHarness h;
  h.put("org.example.A", "echo a\n");
  h.open();
  h.click("org.example.A");
  h.browser->window()->close();
  EXPECT_FALSE(h.browser->window()->isVisible());
  EXPECT_TRUE(h.asked.isEmpty());
}

// Ctrl+W in the editor closes the window as its close button does, asking first.
TEST(ScriptBrowserWindowControllerTest, CtrlWClosesTheWindowAfterAskingAboutUnsavedChanges) {
  BrowserHarness h;
  const QString a = h.put("org.example.A", "echo a\n");
  h.open();
  h.browser->window()->activateWindow();
  // The shortcut needs an active window, which not every platform plugin grants, so the test is
  // skipped where it cannot be had.
  if (!QTest::qWaitForWindowActive(h.browser->window())) GTEST_SKIP() << "the offscreen platform gave the window no focus";
  h.click("org.example.A");
  h.type("echo edited\n");
  h.answers = {Answer::cancel};
  QTest::keyClick(h.browser->editorView(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(h.asked, QStringList{"org.example.A"});
  EXPECT_TRUE(h.browser->window()->isVisible());
  EXPECT_EQ(h.editorText(), QStringLiteral("echo a\necho edited\n")) << "Ctrl+W is no text";
  h.answers = {Answer::discard};
  QTest::keyClick(h.browser->editorView(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(h.browser->window()->isVisible());
  EXPECT_EQ(test::readFile(a), QByteArray("echo a\n"));
}

TEST(ScriptBrowserWindowControllerTest, QuittingAsksAboutUnsavedChanges) {
  for (const Answer answer : {Answer::cancel, Answer::discard, Answer::save}) {
    SCOPED_TRACE(int(answer));
    BrowserHarness h;
    const QString a = h.put("org.example.A", "echo a\n");
    h.open();
    h.click("org.example.A");
    EXPECT_TRUE(h.browser->mayQuit());
    EXPECT_TRUE(h.asked.isEmpty()) << "nothing to ask without changes";
    h.type("echo edited\n");
    h.answers = {answer};
    // Only cancel holds up quitting; discard and save both let it go on.
    EXPECT_EQ(h.browser->mayQuit(), answer != Answer::cancel);
    EXPECT_EQ(h.asked.size(), 1);
    EXPECT_EQ(test::readFile(a), answer == Answer::save ? "echo a\necho edited\n" : "echo a\n");
  }
}

TEST(ScriptBrowserWindowControllerTest, TheQuestionAboutUnsavedChangesOffersSaveDiscardAndCancel) {
  BrowserHarness h;
  h.put("org.example.A", "echo a\n");
  h.put("org.example.B", "echo b\n");
  // Leaves the real question box in place, the only test here that does so.
  h.open(false);
  h.click("org.example.A");
  h.type("echo edited\n");
  QStringList offered;
  QString asked;
  QTimer answerer;
  answerer.setInterval(10);
  // The click on B further down returns only when the box has been answered. The timer therefore
  // has to be running before that click, and it fires inside the box's own event loop.
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible()) continue;
      asked = box->text();
      // Button texts may carry "&" as the mark of a shortcut key, so "&Save" is compared as
      // "Save".
      for (QAbstractButton* button : box->buttons()) offered << button->text().remove(QLatin1Char('&'));
      box->button(QMessageBox::Cancel)->click();
      answerer.stop();
    }
  });
  answerer.start();
  h.click("org.example.B");
  EXPECT_TRUE(asked.contains(QLatin1String("org.example.A"))) << asked.toStdString();
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Cancel", "Discard", "Save"}));
  EXPECT_EQ(h.editorText(), QStringLiteral("echo a\necho edited\n"));
}

TEST(ScriptBrowserWindowControllerTest, DeleteRemovesTheSelectedScriptAfterTheConfirmationSheet) {
  BrowserHarness h;
  const QString a = h.put("org.example.A", "echo a\n");
  const QString b = h.put("org.example.B", "echo b\n");
  h.open();
  // The No round comes first and must leave the script in place for the Yes round to delete.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    h.click("org.example.B");
    QTest::mouseClick(h.browser->deleteScriptbutton(), Qt::LeftButton);
    ConfirmDeleteWindowController* sheet = h.browser->confirmDeleteWindowController();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->promptText(), QStringLiteral("script for org.example.B ?"));
    QTest::mouseClick(yes ? sheet->yesButton() : sheet->noButton(), Qt::LeftButton);
    EXPECT_FALSE(h.browser->confirmDeleteWindowController());
    // The browser has let go of the sheet by now, but the test still uses the pointer, so the
    // sheet must outlive the click on its own button.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(QFileInfo::exists(b), !yes);
  }
  EXPECT_EQ(h.rows(), QStringList{"org.example.A"});
  EXPECT_EQ(h.editorText(), QString());
  EXPECT_EQ(h.buttons(), kNone);
  // With nothing in the editor a save has no target, so the deleted script cannot come back
  // through it.
  EXPECT_FALSE(h.browser->saveClicked());
  EXPECT_FALSE(QFileInfo::exists(b));
  EXPECT_EQ(test::readFile(a), "echo a\n");
}

TEST(ScriptBrowserWindowControllerTest, RemovingAnotherScriptKeepsTheEditorAndRemovingItsOwnEmptiesIt) {
  BrowserHarness h;
  const QString a = h.put("org.example.A", "echo a\n");
  h.put("org.example.B", "echo b\n");
  h.open();
  h.click("org.example.A");
  h.type("echo edited\n");
  // Removed through the script manager and not through the window, which has to learn of it and
  // drop the row by itself.
  h.scripts.removeScript(QStringLiteral("org.example.B"));
  EXPECT_EQ(h.rows(), QStringList{"org.example.A"});
  EXPECT_EQ(h.editorText(), QStringLiteral("echo a\necho edited\n"));
  EXPECT_TRUE(h.browser->canSave());

  // This time the unsaved edit goes without a question: `answers` is empty, so being asked would
  // fail the test.
  h.scripts.removeScript(QStringLiteral("org.example.A"));
  EXPECT_EQ(h.rows(), QStringList{});
  EXPECT_EQ(h.editorText(), QString());
  EXPECT_EQ(h.buttons(), kNone);
  EXPECT_FALSE(h.browser->saveClicked());
  EXPECT_FALSE(QFileInfo::exists(a)) << "Save made the removed script again";
}

TEST(ScriptBrowserWindowControllerTest, AScriptAddedThroughTheSheetIsListedAndShown) {
  BrowserHarness h;
  h.put("org.example.A", "echo a\n");
  h.installApp("org.example.New");
  h.open();
  QTest::mouseClick(h.browser->addScriptButton(), Qt::LeftButton);
  AddScriptWindowController* sheet = h.browser->addScriptWindowController();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  // What the sheet's drop well announces for a dropped application.
  const std::optional<DesktopEntry> entry = h.registry.entry(QStringLiteral("org.example.New"));
  ASSERT_TRUE(entry);
  // Posted by hand in place of a real drop. The sheet must exist before this, since it takes the
  // id from the notification.
  h.center.post(QLatin1String(AddScriptWindowController::Notifications::BundleIDSet), *entry);
  QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
  // The test never calls endSheet(), so it is the browser that takes the sheet down when its end
  // is announced.
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(h.rows(), (QStringList{"org.example.A", "org.example.New"}));
  const QString made = h.scriptPath(QStringLiteral("org.example.New"));
  EXPECT_EQ(test::readFile(made), ScriptManager::scriptTemplate(QStringLiteral("org.example.New")));
  EXPECT_EQ(h.browser->currentScriptURL(), QUrl::fromLocalFile(made));
  EXPECT_EQ(h.editorText(), QString::fromUtf8(ScriptManager::scriptTemplate(QStringLiteral("org.example.New"))));

  // The same sheet comes back; Cancel changes nothing.
  QTest::mouseClick(h.browser->addScriptButton(), Qt::LeftButton);
  // The browser keeps one sheet and begins it again instead of making a new one.
  EXPECT_EQ(h.browser->addScriptWindowController(), sheet);
  EXPECT_TRUE(sheet->isVisible());
  QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(h.rows(), (QStringList{"org.example.A", "org.example.New"}));
}

TEST(ScriptBrowserWindowControllerTest, AScriptWhoseNameIsNoPlainIdIsShownButNotDeleted) {
  BrowserHarness h;
  // The path is spelled out instead of going through put(), because a name with a space in it is
  // no id that could be installed.
  const QString odd = h.dir.filePath("scripts/two words.sh");
  test::writeFile(odd, "echo odd\n");
  h.open();
  // No application belongs to this script, so it is listed only when all are shown.
  h.showAll();
  h.click("two words");
  EXPECT_EQ(h.editorText(), QStringLiteral("echo odd\n"));
  EXPECT_EQ(h.buttons(), kNotInstalled);
  // Delete is enabled for this script, so the refusal comes from the click: a message in the
  // window and no confirmation sheet.
  QTest::mouseClick(h.browser->deleteScriptbutton(), Qt::LeftButton);
  EXPECT_FALSE(h.browser->confirmDeleteWindowController());
  EXPECT_TRUE(h.message().contains(QLatin1String("not a plain application id"))) << h.message().toStdString();
  EXPECT_TRUE(QFileInfo::exists(odd));
}

}  // namespace
}  // namespace quillet
