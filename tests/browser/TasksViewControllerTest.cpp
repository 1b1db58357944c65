/*
 * Drives a Tasks tab through its fixture: the tab is shown, disturbed, hidden and shown again, and
 * two search fields are handed to it in turn. What is checked is the state each step leaves
 * behind.
 */
#include "browser/TasksViewController.h"

#include <QLineEdit>
#include <QMenu>
#include <QSplitter>

#include "TasksTabFixture.h"

namespace quillet {
namespace {

class TasksViewControllerTest : public test::TasksTabFixture {};

TEST_F(TasksViewControllerTest, EveryReturnToTheTabPutsTheDividerBackAt150) {
  makeList(QStringLiteral("Chores"));
  showTab();
  EXPECT_EQ(tab_->windowTitle(), QStringLiteral("Tasks"));
  EXPECT_EQ(tab_->splitView()->sizes().value(0), 150);
  // QSplitter may adjust the sizes it is given, so the assertion below makes sure the divider
  // really left 150 before its return is tested.
  tab_->splitView()->setSizes({300, 420});
  ASSERT_EQ(tab_->splitView()->sizes().value(0), 300);
  tab_->hide();
  lists().taskListTableView()->selectRowAlone(-1);
  tab_->show();
  QApplication::processEvents();
  EXPECT_EQ(tab_->splitView()->sizes().value(0), 150);
  EXPECT_EQ(listTable()->selectedRow(), 0) << "the newest list is selected again";
}

TEST_F(TasksViewControllerTest, TheSearchFieldGetsTheTaskSearchMenuWhileTheTabHasIt) {
  showTab();
  QLineEdit first, second;
  tab_->setSearchField(&first);
  ASSERT_TRUE(tab_->searchMenu());
  EXPECT_EQ(tab_->searchMenu()->title(), QStringLiteral("Search By"));
  QStringList items;
  for (QAction* action : tab_->searchMenu()->actions()) items << action->text();
  EXPECT_EQ(items, (QStringList{"List", "Task"}));
  EXPECT_EQ(first.actions().size(), 1);
  tab_->setSearchField(&second);
  EXPECT_TRUE(first.actions().isEmpty());
  EXPECT_EQ(second.actions().size(), 1);
  // Both fields are locals that die before the fixture's tab, so the tab is left holding neither.
  tab_->setSearchField(nullptr);
  EXPECT_TRUE(second.actions().isEmpty());
}

}  // namespace
}  // namespace quillet
