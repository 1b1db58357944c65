/*
 * Drives the tasks pane beside the list table: adding, renaming, ticking and deleting tasks, and
 * what it shows during a search. The pane shows the tasks of the list selected in the other table,
 * so the tests make their lists first and let showTab select row 0. Results are checked in the
 * cells and in the live records, and for completion also in the database file itself. Rows start
 * with the "New Task" that a new list brings along, which shifts the added tasks by one.
 */
#include "browser/TasksTableViewController.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "TasksTabFixture.h"

namespace quillet {
namespace {

class TasksTableViewControllerTest : public test::TasksTabFixture {
 protected:
  // Whether the stored row of the task says it is complete, read past the live records.
  int storedCompletion(const QString& taskID) const {
    // This is a second connection to the store's file, so it sees what has been committed and not
    // what the records hold in memory.
    SQLite::Database raw(store_->path().toStdString());
    SQLite::Statement query(raw, "SELECT isComplete FROM Task WHERE id = ?");
    query.bind(1, taskID.toStdString());
    // A missing row gives -1, which differs from both 0 and 1 and so fails either comparison.
    return query.executeStep() ? query.getColumn(0).getInt() : -1;
  }
  static bool struckThrough(TaskCell* cell) { return cell->textField()->font().strikeOut(); }
};

TEST_F(TasksTableViewControllerTest, WithoutAListThePaneIsEmptyAndCannotAdd) {
  showTab();
  EXPECT_TRUE(taskNames().isEmpty());
  EXPECT_EQ(pane().listTitleLabel()->text(), QString());
  EXPECT_FALSE(pane().addTaskButton()->isEnabled());
  // The notification does not pass through the disabled button, so the controller itself has to
  // refuse when no list is selected.
  NotificationCenter::defaultCenter().post(QLatin1String(TasksTableViewController::Notifications::CreateTask));
  EXPECT_TRUE(store_->objects<Task>().empty());
}

TEST_F(TasksTableViewControllerTest, TheTasksShowInStoredOrderWithTheirShownNames) {
  const auto list = makeList(QStringLiteral("Chores"));
  list->addTask(QStringLiteral("  sweep the floor \t"));
  list->addTask(QStringLiteral("dust"));
  showTab();
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "sweep the floor", "dust"}));
  EXPECT_EQ(taskCell(1)->textField()->toolTip(), QStringLiteral("sweep the floor"));
  EXPECT_EQ(pane().listTitleLabel()->text(), QStringLiteral("Chores"));
  EXPECT_TRUE(pane().addTaskButton()->isEnabled());
  // showTab selects a row in the list table but none in the task table, so there is nothing to
  // delete yet.
  EXPECT_FALSE(pane().deleteTaskButton()->isEnabled());
  taskTable()->selectRowAlone(1);
  EXPECT_TRUE(pane().deleteTaskButton()->isEnabled());
  // The task is added to the record directly, not through the pane, so the new row shows that the
  // table follows changes in the store.
  list->addTask(QStringLiteral("mop"));
  // "New Task", "sweep the floor", "dust" and now "mop" make four.
  EXPECT_EQ(taskNames().size(), 4);
  EXPECT_EQ(taskTable()->selectedRow(), 1) << "a reload keeps the selected task";
  QTest::keyClick(taskTable(), Qt::Key_Backspace);
  ASSERT_TRUE(openPrompt());
  EXPECT_EQ(openPrompt()->promptText(), QStringLiteral("Delete \"sweep the floor\" ?"));
  openPrompt()->close();
}

// The add button and the File menu's "New Task" number new tasks; each one's title is put into
// editing, and what is typed there becomes its name.
TEST_F(TasksTableViewControllerTest, NewTasksAreNumberedAndTheirTitleIsEditedAtOnce) {
  makeList(QStringLiteral("Chores"));
  showTab();
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(pane().addTaskButton(), Qt::LeftButton); },
      [&] { NotificationCenter::defaultCenter().post(QLatin1String(TasksTableViewController::Notifications::CreateTask)); },
  };
  // The list's own first task already counts as one "New Task".
  const QStringList expected{"New Task 2", "New Task 3"};
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    ways[i]();
    // Row 0 holds the list's own task and new ones are added at the end, so i = 0 gives row 1 with
    // "New Task 2" and i = 1 gives row 2 with "New Task 3".
    const int row = int(i) + 1;
    // value() gives an empty string for a row that does not exist, so a missing task fails the
    // check instead of reading out of range.
    ASSERT_EQ(taskNames().value(row), expected[int(i)]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskCell(row) && taskCell(row)->textField()->isEditing(); }));
  }
  // The editor from the last round is still open on row 2, so the typing goes straight into it,
  // without a double click.
  CellTextField* field = taskCell(2)->textField();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, QStringLiteral("buy milk"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "New Task 2", "buy milk"}));
  // Rows follow the stored order while nothing is being searched, so row 2 is also index 2 in the
  // list.
  EXPECT_TRUE(pane().selectedTaskList()->tasks()[2]->title().startsWith(QStringLiteral("buy milk <!")));
}

TEST_F(TasksTableViewControllerTest, RenamingATaskStoresItAndAnEmptyNameBeeps) {
  const auto list = makeList(QStringLiteral("Chores"));
  showTab();
  CellTextField* field = taskCell(0)->textField();
  rename(field, QString());
  EXPECT_TRUE(field->isEditing());
  // The workspace is new for each test, so the count starts at zero and can be compared directly.
  EXPECT_EQ(workspace_.beeps, 1);
  // The refused editor is still open and empty, so these keys make up the whole new name.
  QTest::keyClicks(field, QStringLiteral("water plants"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(taskNames(), QStringList{"water plants"});
  EXPECT_TRUE(list->tasks()[0]->title().startsWith(QStringLiteral("water plants <!")));

  store_->setWriteFailureForTesting(QStringLiteral("disk full"));
  // The rename above may have rebuilt the cells, so the field is looked up again and the old
  // pointer is not used.
  rename(taskCell(0)->textField(), QStringLiteral("lost"));
  store_->clearWriteFailureForTesting();
  EXPECT_EQ(taskNames(), QStringList{"water plants"}) << "a refused name is not shown as taken";
}

// A click on the box and the space bar on the selected row tick and untick alike: the title is
// struck through and the completion stored at once.
TEST_F(TasksTableViewControllerTest, ClickAndSpaceTickAndUntickTheTask) {
  // The ways run one after the other on the same task. Each toggles twice, so the next one finds
  // it unticked again.
  const struct {
    const char* how;
    std::function<void()> toggle;
  } ways[] = {
      {"click", [this] { QTest::mouseClick(taskCell(0)->checkbox(), Qt::LeftButton); }},
      {"space", [this] { QTest::keyClick(taskTable(), Qt::Key_Space); }},
  };
  makeList(QStringLiteral("Chores"));
  showTab();
  // Right moves the keyboard into the task table and selects row 0; the space bar needs that
  // selected row to act on.
  QTest::keyClick(listTable(), Qt::Key_Right);
  const auto task = pane().selectedTaskList()->tasks()[0];
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    way.toggle();
    EXPECT_TRUE(taskCell(0)->checkbox()->isChecked());
    EXPECT_TRUE(struckThrough(taskCell(0)));
    EXPECT_TRUE(task->isComplete());
    EXPECT_TRUE(task->completionDate());
    // The live record could change without being saved, so the stored value is read from the file
    // as well.
    EXPECT_EQ(storedCompletion(task->id()), 1);
    way.toggle();
    EXPECT_FALSE(taskCell(0)->checkbox()->isChecked());
    EXPECT_FALSE(struckThrough(taskCell(0)));
    EXPECT_FALSE(task->isComplete());
    EXPECT_FALSE(task->completionDate());
    EXPECT_EQ(storedCompletion(task->id()), 0);
  }
  // A ticked task shows ticked when the list is shown again.
  task->complete();
  lists().selectFirstTaskList();
  // Reloading makes the table ask for its cells again, so the tick must come from the record, as
  // no click or key has set it.
  taskTable()->reloadData();
  EXPECT_TRUE(taskCell(0)->checkbox()->isChecked());
  EXPECT_TRUE(struckThrough(taskCell(0)));
}

TEST_F(TasksTableViewControllerTest, ACompletionTheStoreRefusesPutsTheBoxAndTitleBack) {
  makeList(QStringLiteral("Chores"));
  showTab();
  QTest::keyClick(listTable(), Qt::Key_Right);
  const auto task = pane().selectedTaskList()->tasks()[0];
  // The order matters: the first round fails to tick and leaves the task unticked, and the second
  // then ticks it with a working store and fails to untick it.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    if (ticked) QTest::keyClick(taskTable(), Qt::Key_Space);
    // Makes sure the starting state is right, since "unchanged" below means equal to ticked.
    ASSERT_EQ(task->isComplete(), ticked);
    store_->setWriteFailureForTesting(QStringLiteral("disk full"));
    test::LogCapture log;
    // The failing toggle: the box may change at once, but after the refused write the box, the
    // title, the record and the stored row must all agree on the old state again.
    QTest::keyClick(taskTable(), Qt::Key_Space);
    store_->clearWriteFailureForTesting();
    EXPECT_TRUE(log.contains(ticked ? "incomplete(): disk full" : "complete(): disk full"));
    EXPECT_EQ(taskCell(0)->checkbox()->isChecked(), ticked);
    EXPECT_EQ(struckThrough(taskCell(0)), ticked);
    EXPECT_EQ(task->isComplete(), ticked);
    EXPECT_EQ(storedCompletion(task->id()), ticked ? 1 : 0);
  }
}

TEST_F(TasksTableViewControllerTest, DeletingATaskAsksFirstAndYesDeletesIt) {
  makeList(QStringLiteral("Chores"), {QStringLiteral("sweep"), QStringLiteral("dust")});
  showTab();
  taskTable()->setFocus();
  // Row 1 is "sweep", as row 0 is the list's own "New Task".
  taskTable()->selectRowAlone(1);
  QTest::keyClick(taskTable(), Qt::Key_Delete);
  ASSERT_TRUE(openPrompt());
  openPrompt()->noButton()->click();
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "sweep", "dust"}));

  // The no above left row 1 selected, so the button asks about the same task as the key did.
  QTest::mouseClick(pane().deleteTaskButton(), Qt::LeftButton);
  ASSERT_TRUE(openPrompt());
  QTest::keyClick(openPrompt(), Qt::Key_Return);
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "dust"}));
  EXPECT_EQ(store_->objects<Task>().size(), 2u);
}

TEST_F(TasksTableViewControllerTest, YesAfterThePaneLostItsListDeletesNothing) {
  makeList(QStringLiteral("Chores"), {QStringLiteral("sweep")});
  showTab();
  taskTable()->selectRowAlone(1);
  QTest::keyClick(taskTable(), Qt::Key_Backspace);
  // The pointer is kept from before the search, because yes is to be pressed on this very prompt
  // after the pane has changed beneath it.
  ConfirmDeleteViewController* prompt = openPrompt();
  ASSERT_TRUE(prompt);
  // A search typed meanwhile reloads the list table, which empties the pane.
  manager_->searchController().setSearchText(QStringLiteral("chores"));
  // The list still matches the search by its name, but it is no longer selected, so the pane has
  // no list to delete from.
  ASSERT_FALSE(pane().selectedTaskList());
  prompt->yesButton()->click();
  // "New Task" and "sweep" are both still stored.
  EXPECT_EQ(store_->objects<Task>().size(), 2u);
}

TEST_F(TasksTableViewControllerTest, WhileSearchingTasksOnlyTheMatchingTasksShow) {
  makeList(QStringLiteral("Chores"), {QStringLiteral("sweep floor"), QStringLiteral("dust"), QStringLiteral("sweep yard")});
  showTab();
  TasksSearchController& search = manager_->searchController();
  search.setSearchText(QStringLiteral("sweep"));
  // Setting the search text emptied the pane, so the list has to be selected again before its
  // tasks can be compared.
  lists().selectFirstTaskList();
  // Two of the four tasks contain "sweep"; "New Task" and "dust" are left out, and the others keep
  // their stored order.
  EXPECT_EQ(taskNames(), (QStringList{"sweep floor", "sweep yard"}));

  // With only the list's name searched, the list's tasks all show.
  search.setSearchText(QStringLiteral("chores"));
  QAction task(QStringLiteral("Task"));
  task.setChecked(true);
  search.filterTask(&task);
  // The rest depends on tasks being out of the search, so it is checked here and not assumed.
  ASSERT_FALSE(search.isFieldSelected(TasksSearchController::SearchFields::Task));
  lists().selectFirstTaskList();
  // No task contains "chores", so a pane that still filtered by the text would be empty here.
  EXPECT_EQ(taskNames(), (QStringList{"New Task", "sweep floor", "dust", "sweep yard"}));
}

}  // namespace
}  // namespace quillet
