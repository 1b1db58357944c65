/*
 * Tests which lists a task search finds, which tasks it shows inside a list, and whether changes
 * to the store reach the next results. The helper list() writes records with fixed, stamped
 * titles, and found() sets a search text and returns the visible titles in result order. Lists and
 * tasks are matched by different rules: lists by visible text without regard to case, tasks by the
 * whole stored title exactly as typed.
 */
#include "store/TasksSearchController.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "store/CreationStamp.h"

namespace quillet {
namespace {

class TasksSearchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::removeDefaultStore();
    db_ = RecordStore::open();
    ASSERT_TRUE(db_);
    search_ = std::make_unique<TasksSearchController>(db_, center_);
  }
  // Sets the titles directly instead of going through addTask, which would add a stamp of its own.
  // The list and its tasks are written in one transaction, so no search sees a half-filled list.
  std::shared_ptr<TaskList> list(const QString& title, const QStringList& tasks) {
    auto l = std::make_shared<TaskList>();
    EXPECT_TRUE(db_->write([&] {
      l->setTitle(title);
      db_->add(l);
      for (const QString& t : tasks) {
        auto task = std::make_shared<Task>();
        task->setTitle(t);
        l->appendTask(task);
      }
    }));
    return l;
  }
  QStringList found(const QString& text) {
    search_->setSearchText(text);
    QStringList out;
    for (const auto& l : search_->results()) out << CreationStamp::visibleName(l->title());
    return out;
  }

  std::shared_ptr<ObjectStore> db_;
  NotificationCenter center_;
  std::unique_ptr<TasksSearchController> search_;
};

TEST_F(TasksSearchControllerTest, ListsMatchByTheirTitleOrATasksTitle) {
  const auto groceries = list(QStringLiteral("Groceries <!1700000000.1>"), {QStringLiteral("Buy Milk <!1700000000.2>"),
                                                                          QStringLiteral("Bread <!1700000000.3>")});
  list(QStringLiteral("Milkshake recipes <!1700000000.4>"), {});
  list(QStringLiteral("Work <!1700000000.5>"), {QStringLiteral("Report <!1700000000.6>")});
  // Groceries is found through its task Buy Milk and the second list through its own title, both
  // despite the capital M. Work matches in neither way.
  EXPECT_EQ(found(QStringLiteral("milk")), (QStringList{"Groceries", "Milkshake recipes"}));
  EXPECT_EQ(found(QStringLiteral("1700000000")), QStringList{}) << "stamps are cut away";

  // The tasks the list shows during a search: whole stored title, as typed.
  search_->setSearchText(QStringLiteral("milk"));
  // Groceries is among the found lists for this text, yet none of its tasks is returned: the
  // stored title says Milk with a capital.
  EXPECT_TRUE(search_->taskResultsFromList(*groceries).empty());
  search_->setSearchText(QStringLiteral("Milk"));
  ASSERT_EQ(search_->taskResultsFromList(*groceries).size(), 1u);
  search_->setSearchText(QStringLiteral("<!1700000000.3"));
  EXPECT_EQ(search_->taskResultsFromList(*groceries).front()->title(), QStringLiteral("Bread <!1700000000.3>"));

  // Only the List field.
  auto menu = search_->searchMenu();
  // Both fields start switched on, so triggering the second item switches the task titles off.
  // Groceries matched only through a task and drops out.
  menu->actions()[1]->trigger();
  EXPECT_EQ(found(QStringLiteral("milk")), QStringList{"Milkshake recipes"});
}

TEST_F(TasksSearchControllerTest, DeletedListsAreNeverHandedOut) {
  const auto gone = list(QStringLiteral("Trip"), {});
  list(QStringLiteral("Trip 2"), {});
  EXPECT_EQ(found(QStringLiteral("trip")).size(), 2);
  ASSERT_TRUE(db_->write([&] { db_->remove(gone); }));
  // The results are asked for again without setting the text anew, so the deleted list must
  // already be gone from them.
  ASSERT_EQ(search_->results().size(), 1u);
}

// The titles are kept between keystrokes; every change made in between shows in the next results.
TEST_F(TasksSearchControllerTest, ChangesBetweenKeystrokesShowInTheNextResults) {
  const auto home = list(QStringLiteral("Home <!1700000000.1>"), {QStringLiteral("Paint the door <!1700000000.2>")});
  const auto work = list(QStringLiteral("Work <!1700000000.3>"), {QStringLiteral("Report <!1700000000.4>")});
  EXPECT_EQ(found(QStringLiteral("paint")), QStringList{"Home"});

  const auto task = home->tasks().front();
  // The title is changed straight in the store, past the controller, so titles it has kept must
  // not be used unchecked.
  ASSERT_TRUE(db_->write([&] { task->setTitle(QStringLiteral("Fix the door <!1700000000.2>")); }));
  EXPECT_TRUE(found(QStringLiteral("paint")).isEmpty()) << "a task edited out of the results";
  EXPECT_EQ(found(QStringLiteral("FIX")), QStringList{"Home"}) << "and into them";

  ASSERT_TRUE(db_->write([&] { work->setTitle(QStringLiteral("Fixtures <!1700000000.3>")); }));
  EXPECT_EQ(found(QStringLiteral("fix")), (QStringList{"Home", "Fixtures"})) << "a list renamed";

  work->addTask(QStringLiteral("Paint the fence"));
  // Home is not found here because its task was renamed to Fix the door above.
  EXPECT_EQ(found(QStringLiteral("paint")), QStringList{"Fixtures"}) << "a task added";
  work->removeTask(work->tasks().back());
  EXPECT_TRUE(found(QStringLiteral("paint")).isEmpty()) << "a task removed";

  list(QStringLiteral("Fix later"), {});
  ASSERT_TRUE(db_->write([&] { db_->remove(home); }));
  // Home would still match through its task, but it was deleted. Fixtures matches by its new title
  // and comes first as the older list.
  EXPECT_EQ(found(QStringLiteral("fix")), (QStringList{"Fixtures", "Fix later"})) << "a list added, another deleted";
}

}  // namespace
}  // namespace quillet
