#include "store/TaskListManager.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "store/CreationStamp.h"
#include "store/TaskListNameValidator.h"
#include "store/TaskNameValidator.h"
#include "store/TasksSearchController.h"

namespace quillet {
namespace {

// Cuts the visible text off the front and requires the rest to be exactly one space and a stamp.
// "Trip <!1700000000.1>" passes for "Trip", but "Trip 2 <!1700000000.1>" fails because " 2" is
// left in front of the stamp.
bool isStamped(const QString& title, const QString& visible) {
  static const QRegularExpression stamp(QStringLiteral("^ <!\\d{10}\\.\\d{1,5}>$"));
  return title.startsWith(visible) && stamp.match(title.mid(visible.size())).hasMatch();
}

class TaskListManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::removeDefaultStore();
    ASSERT_TRUE(config_.isValid());
    TaskListManager::Collaborators c;
    c.store = RecordStore::open();
    c.defaults = &defaults_;
    manager_ = std::make_unique<TaskListManager>(c);
  }
  // Opening again must reach the store the manager already holds: the failure test below sets its
  // write failure through this call and expects the manager's own writes to fail.
  std::shared_ptr<ObjectStore> db() const { return RecordStore::open(); }
  QStringList visibleTitles() const {
    QStringList out;
    for (const auto& l : manager_->taskLists()) out << CreationStamp::visibleName(l->title());
    return out;
  }

  // The order of these members matters. defaults_ takes its folder from config_, and manager_
  // comes last so that it is destroyed before the defaults it holds a pointer to.
  QTemporaryDir config_;
  UserDefaults defaults_{QStringLiteral("com.quilletapp.Quillet"), config_.path()};
  test::RecordingObserver posts_{NotificationCenter::defaultCenter(),
                                 {"TaskAdded", "TaskRemoved", "TaskListCreated", "TaskListDeleted", "TaskListRenamed",
                                  "TaskRenamed"}};
  std::unique_ptr<TaskListManager> manager_;
};

TEST_F(TaskListManagerTest, TheWelcomeListHoldsTheFiveTipsInOrder) {
  manager_->createWelcomeTaskList();
  const auto lists = manager_->taskLists();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0]->title(), QStringLiteral("Welcome!"));
  EXPECT_TRUE(lists[0]->creationDate());
  const auto tasks = lists[0]->tasks();
  ASSERT_EQ(tasks.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(isStamped(tasks[size_t(i)]->title(), TaskListManager::welcomeTips()[i])) << i;
  // The tips name this desktop's keys.
  EXPECT_EQ(TaskListManager::welcomeTips(),
            (QStringList{"Create task lists with Shift+Ctrl+N or the + button.",
                         "Create tasks in the current list with Ctrl+N or the + button.",
                         "Complete a task with the mouse or spacebar.",
                         "Delete tasks or task lists with the Delete key or the - button.",
                         "Browse & edit your Quillets out of context by clicking Browser tab."}));
  EXPECT_EQ(posts_.names(), (QStringList{"TaskAdded", "TaskAdded", "TaskAdded", "TaskAdded", "TaskAdded", "TaskListCreated"}));
  EXPECT_EQ(*posts_.notifications().back().objectAs<std::shared_ptr<TaskList>>(), lists[0]);
  EXPECT_TRUE(defaults_.boolForKey(QStringLiteral("hasCreatedWelcomeTasks")));
}

TEST_F(TaskListManagerTest, NewListsAreStampedWithOneNewTaskAndNumbered) {
  EXPECT_EQ(manager_->newTaskListNameSuffix(), QString());
  // The suffix is empty for the first list, so its visible title ends in a space, and the stamp
  // adds a second space of its own.
  const auto first = manager_->createTaskList(QStringLiteral("New Task List ") + manager_->newTaskListNameSuffix());
  EXPECT_TRUE(isStamped(first->title(), QStringLiteral("New Task List ")));
  ASSERT_EQ(first->tasks().size(), 1u);
  EXPECT_TRUE(isStamped(first->tasks()[0]->title(), QStringLiteral("New Task")));
  EXPECT_EQ(posts_.names(), (QStringList{"TaskAdded", "TaskListCreated"}));
  // With one task present the next number is 2; a list without tasks gives no suffix at all.
  EXPECT_EQ(manager_->newTaskNameSuffix(*first), QStringLiteral("2"));
  EXPECT_EQ(manager_->newTaskNameSuffix(TaskList()), QString());

  manager_->createTaskList(QStringLiteral("New Task List 2"));
  manager_->createTaskList(QStringLiteral("Shopping"));
  // Two of the three lists carry the New Task List name, so the next number is 3. Counting
  // Shopping as well would have given 4.
  EXPECT_EQ(manager_->newTaskListNameSuffix(), QStringLiteral("3"));

  // A search narrows what is counted; the task count of one list ignores the search.
  manager_->searchController().setSearchText(QStringLiteral("shopping"));
  EXPECT_EQ(visibleTitles(), QStringList{"Shopping"});
  // Only Shopping is left in the results, so no New Task List is counted and the suffix is empty
  // again, as in an empty store.
  EXPECT_EQ(manager_->newTaskListNameSuffix(), QString());
  EXPECT_EQ(manager_->newTaskNameSuffix(*first), QStringLiteral("2"));
  manager_->searchController().setSearchText(QStringLiteral("no such list"));
  EXPECT_TRUE(manager_->taskLists().empty());
}

TEST_F(TaskListManagerTest, DeletingGoesByIdAndTakesTheTasks) {
  manager_->createWelcomeTaskList();
  manager_->createWelcomeTaskList();  // the help action: two lists share the title
  const auto lists = manager_->taskLists();
  ASSERT_EQ(lists.size(), 2u);
  const auto chosen = lists[1];
  // The id is copied before the deletion because the record is invalidated by it, and the second
  // attempt below still needs the id.
  const QString chosenID = chosen->id();
  posts_.clear();
  ASSERT_TRUE(manager_->deleteTaskList(chosenID));
  const auto left = manager_->taskLists();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], lists[0]) << "the row the user chose went, not the first of that title";
  // Two welcome lists held ten tasks; the five of the deleted list went with it. Their removal is
  // not announced one by one: the only post is TaskListDeleted.
  EXPECT_EQ(db()->count(Task::schema()), 5);
  EXPECT_EQ(posts_.names(), QStringList{"TaskListDeleted"});
  EXPECT_TRUE(chosen->isInvalidated());

  posts_.clear();
  EXPECT_FALSE(manager_->deleteTaskList(chosenID));
  // A title is not accepted in place of an id, even though a list with this title still exists.
  EXPECT_FALSE(manager_->deleteTaskList(QStringLiteral("Welcome!")));
  EXPECT_TRUE(posts_.names().isEmpty());
}

TEST_F(TaskListManagerTest, RenamesStoreAFreshStampAndKeepTheRest) {
  const auto list = manager_->createTaskList(QStringLiteral("Trip"));
  const QString id = list->id();
  const auto created = list->creationDate();
  const auto task = list->tasks()[0];
  posts_.clear();
  ASSERT_TRUE(manager_->renameTaskList(list, QStringLiteral("Holiday")));
  EXPECT_TRUE(isStamped(list->title(), QStringLiteral("Holiday")));
  EXPECT_EQ(list->id(), id);
  // Only the title is replaced. The id has to survive a rename because deletion finds a list by
  // it.
  EXPECT_EQ(list->creationDate(), created);
  ASSERT_TRUE(manager_->changeTask(task, QStringLiteral("Book the train")));
  EXPECT_TRUE(isStamped(task->title(), QStringLiteral("Book the train")));
  EXPECT_EQ(posts_.names(), (QStringList{"TaskListRenamed", "TaskRenamed"}));
}

TEST_F(TaskListManagerTest, FailedTransactionsAsEachOperationSays) {
  const auto list = manager_->createTaskList(QStringLiteral("Trip"));
  const QString title = list->title();
  posts_.clear();
  // From here until the failure is cleared, writes to the store fail with this text, which must
  // then turn up in the log beside the operation's name.
  db()->setWriteFailureForTesting(QStringLiteral("disk full"));
  test::LogCapture log;
  EXPECT_FALSE(manager_->renameTaskList(list, QStringLiteral("Holiday")));
  EXPECT_FALSE(manager_->changeTask(list->tasks()[0], QStringLiteral("x")));
  EXPECT_FALSE(manager_->deleteTaskList(list->id()));
  EXPECT_TRUE(posts_.names().isEmpty()) << "renames and deletions post nothing";
  // Creation goes on and announces.
  manager_->createTaskList(QStringLiteral("Unlucky"));
  manager_->createWelcomeTaskList();
  db()->clearWriteFailureForTesting();
  // The tasks could not be written either, so no TaskAdded appears; each of the two calls still
  // announces its list. The welcome flag is set as well, although nothing was stored.
  EXPECT_EQ(posts_.names(), (QStringList{"TaskListCreated", "TaskListCreated"}));
  EXPECT_TRUE(defaults_.boolForKey(QStringLiteral("hasCreatedWelcomeTasks")));
  EXPECT_TRUE(log.contains("renameTaskList(_:to:): disk full"));
  EXPECT_TRUE(log.contains("deleteTaskList: disk full"));
  EXPECT_TRUE(log.contains("createWelcomeTaskList(): disk full"));
  // The record in memory keeps its old title too, not just the row in the store, and Trip is still
  // the only list.
  EXPECT_EQ(list->title(), title);
  EXPECT_EQ(manager_->taskLists().size(), 1u);
}

TEST_F(TaskListManagerTest, DeletedListsNeverComeBackFromASearch) {
  const auto list = manager_->createTaskList(QStringLiteral("Trip"));
  manager_->searchController().setSearchText(QStringLiteral("trip"));
  ASSERT_EQ(manager_->taskLists().size(), 1u);
  ASSERT_TRUE(manager_->deleteTaskList(list->id()));
  // The search text has not been set again since the deletion, so the manager must drop the
  // deleted list from results it was already showing.
  EXPECT_TRUE(manager_->taskLists().empty());
}

TEST_F(TaskListManagerTest, NameValidatorsCompareWholeStoredTitles) {
  const auto list = manager_->createTaskList(QStringLiteral("Trip"));
  TaskNameValidator tasks;
  // Without a task list there is nothing to compare with, and the answer is false.
  EXPECT_FALSE(tasks.nameExists(QStringLiteral("New Task")));
  tasks.taskList = list;
  // The list does show a task named New Task, but its stored title ends in a stamp, so the bare
  // name does not count as taken.
  EXPECT_FALSE(tasks.nameExists(QStringLiteral("New Task")));
  EXPECT_TRUE(tasks.nameExists(list->tasks()[0]->title()));
  TaskListNameValidator lists(manager_.get());
  EXPECT_FALSE(lists.nameExists(QStringLiteral("Trip")));
  EXPECT_TRUE(lists.nameExists(list->title()));
}

}  // namespace
}  // namespace quillet
