/*
 * Tests the Task and TaskList records themselves: their defaults, adding and removing tasks,
 * completing them, and what is left after a failed write. The fixture stores one empty list in a
 * fresh default store. The outcome is then checked from three sides: the live records, the rows
 * read over a separate SQLite connection, and the posts on the default notification center. Adding
 * and removing announce themselves, while completing a task does not.
 */
#include "store/TaskList.h"

#include <QRegularExpression>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "store/RecordTestSupport.h"

namespace quillet {
namespace {

// What follows the visible text must be one space, then ten digits, a dot and one to five digits
// in the stamp's brackets. A title without a stamp leaves an empty rest and fails.
bool isStampedTitle(const QString& title, const QString& visible) {
  static const QRegularExpression stamp(QStringLiteral("^ <!\\d{10}\\.\\d{1,5}>$"));
  return title.startsWith(visible) && stamp.match(title.mid(visible.size())).hasMatch();
}

QStringList visibleTitles(const std::vector<std::shared_ptr<Task>>& tasks) {
  QStringList out;
  // Keeps what stands before the first " <!", so "Second <!1700000000.12>" becomes "Second". A
  // title without a stamp comes back whole.
  for (const auto& t : tasks) out << t->title().section(QStringLiteral(" <!"), 0, 0);
  return out;
}

class TaskListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::removeDefaultStore();
    store_ = RecordStore::open();
    ASSERT_TRUE(store_);
    list_ = std::make_shared<TaskList>();
    ASSERT_TRUE(store_->write([&] { store_->add(list_); }));
  }
  // Rows of the Task table as another program would see them in the file.
  int storedTaskRows() const {
    // A connection of its own sees only committed rows, so a task that exists merely in memory is
    // not counted.
    SQLite::Database raw(store_->path().toStdString());
    return raw.execAndGet("SELECT count(*) FROM Task").getInt();
  }

  std::shared_ptr<ObjectStore> store_;
  std::shared_ptr<TaskList> list_;
  test::RecordingObserver posts_{NotificationCenter::defaultCenter(), {"TaskAdded", "TaskRemoved"}};
};

TEST_F(TaskListTest, NewRecordsStartFromTheirDefaults) {
  // The ids are upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, without braces.
  static const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  Task task;
  EXPECT_EQ(task.title(), QStringLiteral("New Task"));
  EXPECT_FALSE(task.creationDate() || task.completionDate() || task.isComplete());
  EXPECT_TRUE(uuid.match(task.id()).hasMatch()) << task.id().toStdString();
  TaskList list;
  EXPECT_EQ(list.title(), QStringLiteral("New List"));
  EXPECT_TRUE(list.tasks().empty());
  EXPECT_FALSE(list.creationDate());
  EXPECT_TRUE(uuid.match(list.id()).hasMatch());
  EXPECT_NE(list.id(), TaskList().id());
  EXPECT_EQ(Task::primaryKey(), QStringLiteral("id"));
  EXPECT_EQ(TaskList::primaryKey(), QStringLiteral("id"));
}

TEST_F(TaskListTest, AddTaskStampsStoresAndAnnouncesTheTask) {
  list_->addTask(QStringLiteral("New Task"));
  ASSERT_EQ(list_->tasks().size(), 1u);
  const auto task = list_->tasks()[0];
  EXPECT_TRUE(isStampedTitle(task->title(), QStringLiteral("New Task"))) << task->title().toStdString();
  EXPECT_TRUE(task->creationDate().has_value());
  EXPECT_TRUE(task->isStored());
  EXPECT_EQ(storedTaskRows(), 1);
  ASSERT_EQ(posts_.names(), QStringList{"TaskAdded"});
  const auto* posted = posts_.notifications()[0].objectAs<std::shared_ptr<Task>>();
  ASSERT_TRUE(posted);
  // Compares addresses, not contents: observers receive the very record that the list holds.
  EXPECT_EQ(posted->get(), task.get());

  list_->addTask(QStringLiteral("Second"));
  EXPECT_EQ(visibleTitles(list_->tasks()), (QStringList{"New Task", "Second"}));
  // The list as anyone else opening the store finds it holds the same live tasks.
  const auto again = RecordStore::open()->objectForPrimaryKey<TaskList>(list_->id());
  // The same address means that the store hands out the live record it already has, so a change
  // made through one pointer is seen through the other.
  EXPECT_EQ(again.get(), list_.get());
}

TEST_F(TaskListTest, AddTaskToAnUnstoredListStoresTheListWithIt) {
  // Unlike list_, this list was never added to the store; addTask has to store both it and the
  // task.
  auto fresh = std::make_shared<TaskList>();
  fresh->addTask(QStringLiteral("First"));
  EXPECT_TRUE(fresh->isStored());
  EXPECT_EQ(store_->objectForPrimaryKey<TaskList>(fresh->id()).get(), fresh.get());
  EXPECT_EQ(visibleTitles(fresh->tasks()), QStringList{"First"});
}

TEST_F(TaskListTest, RemoveTaskDeletesItKeepingTheOthersInOrder) {
  for (const char* t : {"one", "two", "three"}) list_->addTask(QLatin1String(t));
  posts_.clear();
  // Holding the pointer keeps the record alive after its row is gone, so it can still be asked
  // whether it was invalidated.
  const auto middle = list_->tasks()[1];
  list_->removeTask(middle);
  EXPECT_EQ(visibleTitles(list_->tasks()), (QStringList{"one", "three"}));
  EXPECT_TRUE(middle->isInvalidated());
  EXPECT_EQ(storedTaskRows(), 2);
  ASSERT_EQ(posts_.names(), QStringList{"TaskRemoved"});
  // TaskRemoved carries no object, unlike TaskAdded, so an observer cannot learn from the post
  // which task went.
  EXPECT_FALSE(posts_.notifications()[0].object.has_value());
}

TEST_F(TaskListTest, CompleteAndIncompleteStoreTheStateAndPostNothing) {
  list_->addTask(QStringLiteral("chore"));
  posts_.clear();
  const auto task = list_->tasks()[0];
  task->complete();
  EXPECT_TRUE(task->isComplete());
  EXPECT_TRUE(task->completionDate().has_value());
  task->incomplete();
  EXPECT_FALSE(task->isComplete());
  EXPECT_FALSE(task->completionDate().has_value());
  // Completed once more so that the stored value to look for is 1, which a new task would not
  // have.
  task->complete();
  SQLite::Database raw(store_->path().toStdString());
  EXPECT_EQ(raw.execAndGet("SELECT isComplete FROM Task").getInt(), 1);
  EXPECT_TRUE(posts_.names().isEmpty());
}

// A failed write transaction is logged naming the operation, posts nothing and leaves the records
// as they were stored.
TEST_F(TaskListTest, FailedTransactionsAreLoggedAndChangeNothing) {
  list_->addTask(QStringLiteral("kept"));
  const auto task = list_->tasks()[0];
  posts_.clear();
  const struct {
    const char* operation;
    std::function<void()> run;
  } cases[] = {
      {"addTask", [&] { list_->addTask(QStringLiteral("lost")); }},
      {"removeTask", [&] { list_->removeTask(task); }},
      {"complete()", [&] { task->complete(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    store_->setWriteFailureForTesting(QStringLiteral("no space left"));
    // A new capture for each case, so that a message logged by an earlier case cannot satisfy this
    // one.
    test::LogCapture log;
    c.run();
    // Cleared before the checks, so the failure is confined to the operation under test and does
    // not carry over to the next case.
    store_->clearWriteFailureForTesting();
    EXPECT_TRUE(log.contains(std::string(c.operation) + ": no space left"));
    EXPECT_EQ(visibleTitles(list_->tasks()), QStringList{"kept"});
    EXPECT_TRUE(task->isStored());
    // For complete() this shows that the change in memory was undone together with the failed
    // transaction: neither the state nor the date stays behind.
    EXPECT_FALSE(task->isComplete());
    EXPECT_FALSE(task->completionDate().has_value());
    EXPECT_EQ(storedTaskRows(), 1);
    EXPECT_TRUE(posts_.names().isEmpty());
  }
}

}  // namespace
}  // namespace quillet
