/*
 * Sets up a task list manager over a newly opened store, shows the tab widget and turns what its
 * cells display into strings. SetUp() shares the manager before a test can build the tab, which
 * takes no arguments; a test then calls showTab() before it uses the table and cell helpers. The
 * table helpers read the widgets while storedListNames() reads the store, so a test can check each
 * side separately.
 */
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "browser/TaskCell.h"
#include "browser/TaskListCell.h"
#include "browser/TaskListTableViewController.h"
#include "browser/TasksTableViewController.h"
#include "browser/TasksViewController.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "store/CreationStamp.h"
#include "store/RecordTestSupport.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"
#include "widgets/CellTextField.h"
#include "widgets/ConfirmDeleteViewController.h"
#include "widgets/DeletableTableView.h"

namespace quillet::test {

// The Tasks tab in a shown window of its own, over an empty application store.
class TasksTabFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the store is opened, or lists left by an earlier test could turn up in
    // this one.
    removeDefaultStore();
    ASSERT_TRUE(config_.isValid());
    TaskListManager::Collaborators c;
    c.store = RecordStore::open();
    // The manager gets a plain pointer; `defaults_` is declared before `manager_` and so outlives
    // it.
    c.defaults = &defaults_;
    // The same store the manager works on, kept so that storedListNames() can look past the
    // manager.
    store_ = c.store;
    manager_ = std::make_unique<TaskListManager>(c);
    sharedManager_ = std::make_unique<ScopedShared<TaskListManager>>(*manager_);
  }
  void TearDown() override {
    // The tab goes before the shared manager, and that before `manager_`, which it refers to and
    // which is destroyed with the fixture.
    tab_.reset();
    sharedManager_.reset();
  }

  // Builds and shows the tab with the keyboard in its window.
  void showTab() {
    tab_ = std::make_unique<TasksViewController>();
    tab_->resize(720, 425);
    tab_->show();
    // A failed assertion here leaves only showTab(); the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
    tab_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab_.get()));
    QApplication::processEvents();
  }

  TaskListTableViewController& lists() const { return *tab_->taskListTableViewController(); }
  TasksTableViewController& pane() const { return *tab_->tasksTableViewController(); }
  DeletableTableView* listTable() const { return lists().taskListTableView(); }
  DeletableTableView* taskTable() const { return pane().tasksTableView(); }

  // What each row's cell shows, row 0 first.
  static QStringList shownTexts(DeletableTableView* table) {
    QStringList out;
    for (int row = 0; row < table->numberOfRows(); ++row) {
      QWidget* cell = table->viewAt(row);
      const auto* field = cell ? cell->findChild<CellTextField*>() : nullptr;
      // Each row adds exactly one entry, so positions stay true to the table: three rows whose
      // second has no cell give "A", "<no cell>", "C".
      out << (field ? field->text() : QStringLiteral("<no cell>"));
    }
    return out;
  }
  QStringList listNames() const { return shownTexts(listTable()); }
  QStringList taskNames() const { return shownTexts(taskTable()); }
  // Null if the row has no cell or its cell is of another type.
  TaskListCell* listCell(int row) const { return qobject_cast<TaskListCell*>(listTable()->viewAt(row)); }
  TaskCell* taskCell(int row) const { return qobject_cast<TaskCell*>(taskTable()->viewAt(row)); }

  std::shared_ptr<TaskList> makeList(const QString& name, const QStringList& tasks = {}) {
    const auto list = manager_->createTaskList(name);
    for (const QString& task : tasks) list->addTask(task);
    return list;
  }
  // The stored lists' shown names, in the store's order.
  QStringList storedListNames() const {
    QStringList out;
    // Titles pass through visibleName() here, so compare the result with shown names, not with raw
    // titles.
    for (const auto& list : store_->objects<TaskList>()) out << CreationStamp::visibleName(list->title());
    return out;
  }

  // The popover that is open now, if any.
  static ConfirmDeleteViewController* openPrompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* prompt = qobject_cast<ConfirmDeleteViewController*>(w); prompt && prompt->isVisible()) return prompt;
    return nullptr;
  }

  // Double-clicks a cell's name, replaces it with `text` and presses Return.
  static void rename(CellTextField* field, const QString& text) {
    // As the window system sends it: a press (which selects the row) before the double click.
    const QPoint at(8, field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, at);
    QTest::mouseDClick(field, Qt::LeftButton, {}, at);
    // Selects the whole old name, so that the first key typed replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no keys and would leave the old name in place; Backspace
    // deletes the selection instead.
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Backspace);
    else
      QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  // Declared before `defaults_`, whose initializer needs its path.
  QTemporaryDir config_;
  UserDefaults defaults_{QStringLiteral("com.quilletapp.Quillet"), config_.path()};
  std::shared_ptr<ObjectStore> store_;
  std::unique_ptr<TaskListManager> manager_;
  std::unique_ptr<ScopedShared<TaskListManager>> sharedManager_;
  FakeWorkspace workspace_;
  ScopedShared<Workspace> sharedWorkspace_{workspace_};
  std::unique_ptr<TasksViewController> tab_;
};

}  // namespace quillet::test
