/*
 * Drives the table of task lists in a shown window, with clicks, keys and notifications, and
 * checks the outcome in both tables and in the store. A test usually fills the store with
 * makeList, calls showTab, acts, and compares shown names with stored ones. The two run in
 * opposite directions: the table has the newest list first, the store gives the oldest first.
 * Selecting a list fills the tasks pane, so the pane's contents also tell whether a selection took
 * effect.
 */
#include "browser/TaskListTableViewController.h"

#include <QTimer>

#include "TasksTabFixture.h"
#include "shell/AppDelegate.h"

namespace quillet {
namespace {

class TaskListTableViewControllerTest : public test::TasksTabFixture {};

TEST_F(TaskListTableViewControllerTest, ListsShowNewestFirstAndAppearingSelectsAndFocusesRowZero) {
  makeList(QStringLiteral("A"));
  makeList(QStringLiteral("B"));
  // The spaces and the tab around the name are there to show that names are trimmed for display:
  // the cell, the visible name and the pane's title all read "C".
  makeList(QStringLiteral("  C \t"), {QStringLiteral("milk")});
  showTab();
  EXPECT_EQ(listNames(), (QStringList{"C", "B", "A"}));
  EXPECT_EQ(listTable()->selectedRow(), 0);
  ASSERT_TRUE(lists().currentTaskList());
  EXPECT_EQ(CreationStamp::visibleName(lists().currentTaskList()->title()), QStringLiteral("C"));
  EXPECT_TRUE(listTable()->hasFocus());
  EXPECT_TRUE(lists().deleteTaskListButton()->isEnabled());
  // A new list comes with a "New Task" of its own, so the tasks given to makeList start at row 1.
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "milk"}));
  EXPECT_EQ(pane().listTitleLabel()->text(), QStringLiteral("C"));
}

TEST_F(TaskListTableViewControllerTest, AnEmptyStoreShowsNothingAndSelectsNothing) {
  showTab();
  EXPECT_TRUE(listNames().isEmpty());
  EXPECT_FALSE(listTable()->hasSelection());
  EXPECT_FALSE(lists().deleteTaskListButton()->isEnabled());
  EXPECT_TRUE(taskNames().isEmpty());
  EXPECT_FALSE(pane().addTaskButton()->isEnabled());
}

TEST_F(TaskListTableViewControllerTest, TheWelcomeListIsListedAfterAFirstStart) {
  // What the start-up runs when the welcome tasks have not been made yet.
  AppDelegate::standardServices().createWelcomeTaskList();
  showTab();
  EXPECT_EQ(listNames(), QStringList{"Welcome!"});
  EXPECT_EQ(taskNames(), TaskListManager::welcomeTips());
  EXPECT_TRUE(defaults_.boolForKey(QLatin1String(TaskListManager::DefaultsKeys::hasCreatedWelcomeTasks)));
}

// The add button and the File menu's "New Task List" make the same numbered lists; each is
// selected once the table has it, and its first task is put into editing.
TEST_F(TaskListTableViewControllerTest, NewListsAreNumberedSelectedAndTheirFirstTaskIsEdited) {
  showTab();
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(lists().addTaskListButton(), Qt::LeftButton); },
      [&] { NotificationCenter::defaultCenter().post(QLatin1String(TaskListTableViewController::Notifications::CreateTaskList)); },
      [&] { QTest::mouseClick(lists().addTaskListButton(), Qt::LeftButton); },
  };
  const QStringList expected{"New Task List", "New Task List 2", "New Task List 3"};
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    ways[i]();
    // The selection may come only after events have run, so the test polls for it instead of
    // checking straight after the click or post.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listTable()->selectedRow() == 0 && lists().currentTaskList(); }));
    EXPECT_EQ(listNames().first(), expected[int(i)]);
    EXPECT_EQ(CreationStamp::visibleName(lists().currentTaskList()->title()), expected[int(i)]);
    EXPECT_EQ(taskNames(), QStringList{"New Task"});
    // The cell is looked up again at each poll, because a reload may replace it and a pointer kept
    // from before could dangle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskCell(0) && taskCell(0)->textField()->isEditing(); }));
    // Return ends the editing, so the next way of adding a list starts without an open editor.
    QTest::keyClick(taskCell(0)->textField(), Qt::Key_Return);
  }
  // The store gives the lists in the order they were made, so the expected names match it
  // unreversed, though the table shows "New Task List 3" on top.
  EXPECT_EQ(storedListNames(), expected);
}

// Renaming in place: what is typed is stored with a fresh stamp; an empty name beeps and keeps
// the editor open; long names and names another list has are taken.
TEST_F(TaskListTableViewControllerTest, RenamingInPlaceStoresTheTypedNameOrRefusesAnEmptyOne) {
  const QString longName(300, QLatin1Char('x'));
  // The cases run in order on the same list and build on each other: the refused empty name
  // expects "Errands" because the case before it stored that.
  const struct {
    QString typed;
    QString stored;  // shown name afterwards
    bool refused;
  } cases[] = {
      {QStringLiteral("Errands"), QStringLiteral("Errands"), false},
      {QString(), QStringLiteral("Errands"), true},
      {QStringLiteral("Other"), QStringLiteral("Other"), false},
      {QStringLiteral("  Spaced  "), QStringLiteral("Spaced"), false},
      {longName, longName, false},
  };
  // This list is made first, so "Groceries" is the newest and sits in row 0, the row renamed
  // below. It also gives the third case a name that is already in use.
  makeList(QStringLiteral("Other"));
  const auto list = makeList(QStringLiteral("Groceries"));
  showTab();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.left(20).toStdString());
    // The fake workspace counts beeps over the whole test, so the check is made against the count
    // from before this case.
    const int beeps = workspace_.beeps;
    // The field is fetched anew for each case, since the rename before it may have rebuilt the
    // cells.
    CellTextField* field = listCell(0)->textField();
    rename(field, c.typed);
    EXPECT_EQ(field->isEditing(), c.refused);
    EXPECT_EQ(workspace_.beeps, beeps + (c.refused ? 1 : 0));
    // A refusal leaves the editor open and empty. Typing a valid name and Return closes it, so the
    // next case can start with its double click.
    if (c.refused) {
      QTest::keyClicks(field, QStringLiteral("Errands"));
      QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(CreationStamp::visibleName(list->title()), c.stored);
    // The title keeps the spaces that the display drops: "  Spaced  " is stored with its spaces
    // and then " <!", while the cell shows "Spaced".
    EXPECT_TRUE(list->title().startsWith((c.refused ? QStringLiteral("Errands") : c.typed) + QStringLiteral(" <!")))
        << "stored as typed, with a fresh stamp";
    EXPECT_EQ(field->text(), c.stored);
  }
  // Renaming does not move a list: the renamed one stays second, where its creation put it.
  EXPECT_EQ(storedListNames(), (QStringList{"Other", longName}));
}

TEST_F(TaskListTableViewControllerTest, ARenameTheStoreRefusesShowsTheStoredNameAgain) {
  const auto list = makeList(QStringLiteral("Groceries"));
  showTab();
  // The whole title is kept, stamp included, so a refused rename that changed nothing but the
  // stamp would be caught too.
  const QString before = list->title();
  store_->setWriteFailureForTesting(QStringLiteral("disk full"));
  // The capture has to exist before the rename, or the logged failure would be missed.
  test::LogCapture log;
  rename(listCell(0)->textField(), QStringLiteral("Errands"));
  store_->clearWriteFailureForTesting();
  EXPECT_TRUE(log.contains("disk full"));
  EXPECT_EQ(list->title(), before);
  EXPECT_EQ(listNames(), QStringList{"Groceries"});
}

// Each way of asking opens the popover beside the row with the list's shown name; only yes
// deletes, and it deletes the list with its tasks.
TEST_F(TaskListTableViewControllerTest, DeletingAListAsksFirstAndYesDeletesItWithItsTasks) {
  const struct {
    const char* how;
    std::function<void(TaskListTableViewController&)> ask;
  } ways[] = {
      {"backspace", [](TaskListTableViewController& c) { QTest::keyClick(c.taskListTableView(), Qt::Key_Backspace); }},
      {"forward delete", [](TaskListTableViewController& c) { QTest::keyClick(c.taskListTableView(), Qt::Key_Delete); }},
      {"button", [](TaskListTableViewController& c) { QTest::mouseClick(c.deleteTaskListButton(), Qt::LeftButton); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    // The old tab goes first, so no table is on screen while the lists of the round before are
    // cleared away.
    tab_.reset();
    // "Keep" is left over from the round before; without this the second round would show it
    // twice.
    for (const auto& list : store_->objects<TaskList>()) manager_->deleteTaskList(list->id());
    makeList(QStringLiteral("Keep"));
    // Made last, so it is in row 0, which showTab leaves selected; that is the list the prompt
    // must name, without its outer spaces.
    makeList(QStringLiteral(" Chores "), {QStringLiteral("sweep")});
    showTab();
    ASSERT_EQ(listNames(), (QStringList{"Chores", "Keep"}));

    way.ask(lists());
    ConfirmDeleteViewController* prompt = openPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptText(), QStringLiteral("Delete \"Chores\" ?"));
    // The popover must start at the right edge of the cell or beyond, with one pixel of slack. For
    // a cell 200 wide whose left edge is at screen x 100, its left side must be at 299 or more.
    EXPECT_GE(prompt->geometry().left(), listCell(0)->mapToGlobal(QPoint(listCell(0)->width(), 0)).x() - 1);
    prompt->noButton()->click();
    // The popover may need some event processing to go away, so its end is waited for. The next
    // prompt is then sure to be a new one.
    EXPECT_TRUE(QTest::qWaitFor([] { return openPrompt() == nullptr; }));
    EXPECT_EQ(storedListNames().size(), 2);

    way.ask(lists());
    ASSERT_TRUE(openPrompt());
    // Return in the popover counts as yes.
    QTest::keyClick(openPrompt(), Qt::Key_Return);
    EXPECT_EQ(storedListNames(), QStringList{"Keep"});
    // Of three tasks one is left, the "New Task" of "Keep"; the "New Task" and "sweep" of "Chores"
    // are gone.
    EXPECT_EQ(store_->objects<Task>().size(), 1u) << "the deleted list's tasks go with it";
    EXPECT_EQ(listNames(), QStringList{"Keep"});
    // The list that remains is not selected in place of the deleted one, so the pane has no tasks
    // and cannot add any.
    EXPECT_TRUE(taskNames().isEmpty());
    EXPECT_FALSE(pane().addTaskButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([] { return openPrompt() == nullptr; }));
  }
}

TEST_F(TaskListTableViewControllerTest, ClosingThePromptOrAFailingStoreKeepsTheList) {
  makeList(QStringLiteral("Chores"));
  showTab();
  QTest::keyClick(listTable(), Qt::Key_Backspace);
  ASSERT_TRUE(openPrompt());
  // Closing the popover without an answer must count as no.
  openPrompt()->close();
  EXPECT_EQ(storedListNames(), QStringList{"Chores"});

  QTest::keyClick(listTable(), Qt::Key_Backspace);
  ASSERT_TRUE(openPrompt());
  // The failure is set once the prompt is open, so the write it hits is the delete that yes
  // starts.
  store_->setWriteFailureForTesting(QStringLiteral("read-only file system"));
  test::LogCapture log;
  openPrompt()->yesButton()->click();
  store_->clearWriteFailureForTesting();
  EXPECT_TRUE(log.contains("read-only file system"));
  EXPECT_EQ(storedListNames(), QStringList{"Chores"});
  EXPECT_EQ(listNames(), QStringList{"Chores"});
}

TEST_F(TaskListTableViewControllerTest, TheDeleteKeysWithoutASelectionAskNothing) {
  makeList(QStringLiteral("Chores"));
  showTab();
  // Row -1 means no row; this undoes the selection that showTab leaves on row 0.
  listTable()->selectRowAlone(-1);
  for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    QTest::keyClick(listTable(), key);
    EXPECT_FALSE(openPrompt());
  }
}

TEST_F(TaskListTableViewControllerTest, WhileSearchingTheRowsAreTheResultsLastFirstAndDeleteActsOnTheShownList) {
  makeList(QStringLiteral("Garden"), {QStringLiteral("rake leaves")});
  makeList(QStringLiteral("Shopping"), {QStringLiteral("leaves of tea")});
  // Neither this list's name nor its own "New Task" contains "leaves", so it drops out of the
  // results while the other two match through a task.
  makeList(QStringLiteral("Work"));
  showTab();
  manager_->searchController().setSearchText(QStringLiteral("leaves"));
  EXPECT_EQ(listNames(), (QStringList{"Shopping", "Garden"}));
  EXPECT_TRUE(taskNames().isEmpty()) << "a reload empties the tasks pane";
  EXPECT_FALSE(listTable()->hasSelection()) << "and leaves no list highlighted whose tasks are not shown";
  // The search took the selection away, and the delete keys ask nothing without one, so a result
  // has to be selected first.
  lists().selectFirstTaskList();
  EXPECT_EQ(listTable()->selectedRow(), 0);
  QTest::keyClick(listTable(), Qt::Key_Backspace);
  ASSERT_TRUE(openPrompt());
  EXPECT_EQ(openPrompt()->promptText(), QStringLiteral("Delete \"Shopping\" ?"));
  openPrompt()->yesButton()->click();
  // Row 0 of the results is "Shopping", but row 0 of the full table would be "Work". That "Work"
  // survives shows that the row was looked up among the results.
  EXPECT_EQ(storedListNames(), (QStringList{"Garden", "Work"}));
  EXPECT_EQ(listNames(), QStringList{"Garden"});
  manager_->searchController().setSearchText(QString());
  EXPECT_EQ(listNames(), (QStringList{"Work", "Garden"}));
}

TEST_F(TaskListTableViewControllerTest, TheArrowsMoveTheKeyboardBetweenTheTwoTables) {
  // With the list's own "New Task" the task table has three rows, so Down from row 0 has a row to
  // go to.
  makeList(QStringLiteral("Chores"), {QStringLiteral("sweep"), QStringLiteral("dust")});
  showTab();
  ASSERT_TRUE(listTable()->hasFocus());
  QTest::keyClick(listTable(), Qt::Key_Left);
  EXPECT_TRUE(listTable()->hasFocus()) << "nothing lies left of the lists";
  QTest::keyClick(listTable(), Qt::Key_Right);
  EXPECT_TRUE(taskTable()->hasFocus());
  EXPECT_EQ(taskTable()->selectedRow(), 0);
  QTest::keyClick(taskTable(), Qt::Key_Down);
  EXPECT_EQ(taskTable()->selectedRow(), 1) << "up and down stay the table's own";
  QTest::keyClick(taskTable(), Qt::Key_Right);
  EXPECT_TRUE(taskTable()->hasFocus()) << "nothing lies right of the tasks";
  QTest::keyClick(taskTable(), Qt::Key_Left);
  EXPECT_TRUE(listTable()->hasFocus());
  // Going back drops the selection in the task table, while the list table has kept its row 0, so
  // the same tasks stay on show.
  EXPECT_FALSE(taskTable()->hasSelection());
  EXPECT_EQ(listTable()->selectedRow(), 0);
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "sweep", "dust"}));
}

}  // namespace
}  // namespace quillet
