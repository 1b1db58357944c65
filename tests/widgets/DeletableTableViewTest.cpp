/*
 * Exercises the table through simulated keys and clicks and through reloads, using the fixture's
 * table and its recording delegates. Keys either go to a delegate, press a task cell's button or
 * move the selection. The row count comes from a callback that is read again on reload, so the
 * tests change the data first, then call reloadData and look at the selection and its change
 * signal.
 */
#include "widgets/DeletableTableView.h"

#include <QSignalSpy>

#include "TableFixture.h"

namespace quillet {
namespace {

using test::TableFixture;

}  // namespace

namespace test {
// A cell the table knows as a task cell by its class name, with a check box.
class TaskCell : public QWidget {
  Q_OBJECT
 public:
  TaskCell() : box(new QCheckBox(this)) {
    // A layout constructed with a widget installs itself there, which is why layout() finds it on
    // the next line.
    new QHBoxLayout(this);
    layout()->addWidget(box);
  }
  QCheckBox* box;
};
}  // namespace test

namespace {

class DeletableTableViewTest : public TableFixture {};

TEST_F(DeletableTableViewTest, KeysGoToTheDelegatesOrToTheTable) {
  struct Case {
    const char* what;
    Qt::Key key;
    int selected;               // -1: none
    std::vector<int> deleted;   // rows handed to deleteRow
    int lefts, rights;
    int selectedAfter;
  };
  const Case cases[] = {
      {"backspace without a selection", Qt::Key_Backspace, -1, {}, 0, 0, -1},
      {"backspace on row 2", Qt::Key_Backspace, 2, {2}, 0, 0, 2},
      {"forward delete on row 0", Qt::Key_Delete, 0, {0}, 0, 0, 0},
      {"left arrow", Qt::Key_Left, 1, {}, 1, 0, 1},
      {"right arrow", Qt::Key_Right, 1, {}, 0, 1, 1},
      {"down arrow moves the selection", Qt::Key_Down, 1, {}, 0, 0, 2},
      {"up arrow moves the selection", Qt::Key_Up, 1, {}, 0, 0, 0},
      {"space without a task cell", Qt::Key_Space, 1, {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeTable(5);
    // The delegates die at the end of each pass, while the table lives until the next makeTable
    // replaces it, so this relies on the table forgetting destroyed delegates.
    test::RecordingDelegates delegates;
    table->setDeleteDelegate(&delegates);
    table->setKeyboardDelegate(&delegates);
    table->selectRowAlone(c.selected);
    QTest::keyClick(table.get(), c.key);
    EXPECT_EQ(delegates.deleted, c.deleted);
    EXPECT_EQ(delegates.lefts, c.lefts);
    EXPECT_EQ(delegates.rights, c.rights);
    // The recording delegate removes nothing, so after backspace on row 2 the table still has five
    // rows and row 2 stays selected.
    EXPECT_EQ(table->selectedRow(), c.selectedAfter);
  }
}

TEST_F(DeletableTableViewTest, TheFiveKeysNeverReachTheTableWithoutDelegates) {
  makeTable(5);
  table->selectRowAlone(2);
  for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space}) {
    QTest::keyClick(table.get(), key);
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_EQ(table->numberOfRows(), 5);
  }
}

TEST_F(DeletableTableViewTest, ADestroyedDeleteDelegateIsNone) {
  makeTable(3);
  auto delegates = std::make_unique<test::RecordingDelegates>();
  table->setDeleteDelegate(delegates.get());
  table->setKeyboardDelegate(delegates.get());
  // Destroys the one object that serves as both delegates, so both getters must turn null without
  // any call to the setters.
  delegates.reset();
  EXPECT_EQ(table->deleteDelegate(), nullptr);
  EXPECT_EQ(table->keyboardDelegate(), nullptr);
  table->selectRowAlone(1);
  QTest::keyClick(table.get(), Qt::Key_Backspace);  // must not reach the freed delegate
  QTest::keyClick(table.get(), Qt::Key_Left);
  EXPECT_EQ(table->selectedRow(), 1);
}

TEST_F(DeletableTableViewTest, SpaceClicksTheButtonsOfTheSelectedTaskCell) {
  // Starting empty means that no text cells are made before the task cell factory is in place;
  // rows_ then takes effect at the reload.
  makeTable(0);
  rows_ = 3;
  table->setCellFactory([](int, int) { return new test::TaskCell; });
  table->reloadData();
  table->selectRowAlone(1);
  QTest::keyClick(table.get(), Qt::Key_Space);
  // The cast holds because this table's factory makes nothing but TaskCells. The row must also be
  // on screen, as viewAt gives null otherwise; three rows of 25 pixels fit in the 200.
  const auto boxOf = [&](int row) { return static_cast<test::TaskCell*>(table->viewAt(row))->box; };
  EXPECT_TRUE(boxOf(1)->isChecked());
  EXPECT_FALSE(boxOf(0)->isChecked());
  QTest::keyClick(table.get(), Qt::Key_Space);
  EXPECT_FALSE(boxOf(1)->isChecked());
}

TEST_F(DeletableTableViewTest, HasSelectionAndSelectedRow) {
  makeTable(0);
  EXPECT_FALSE(table->hasSelection());
  EXPECT_EQ(table->selectedRow(), -1);
  rows_ = 4;
  table->reloadData();
  table->selectRowAlone(3);
  EXPECT_TRUE(table->hasSelection());
  EXPECT_EQ(table->selectedRow(), 3);
  table->selectRowAlone(-1);
  EXPECT_FALSE(table->hasSelection());
}

TEST_F(DeletableTableViewTest, CellsExistOnlyForTheRowsOnScreen) {
  makeTable(1000);
  const std::vector<int> shown = table->availableRows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0);
  // Eight rows fit exactly (200 / 25); the limit of 10 leaves room for a few more at the edges.
  EXPECT_LE(shown.size(), 10u);  // 200 pixels of 25-pixel rows
  EXPECT_EQ(table->viewAt(500), nullptr);
  table->selectRowAlone(500);  // scrolls there
  EXPECT_NE(table->viewAt(500), nullptr);
  EXPECT_EQ(table->viewAt(0), nullptr);
  // The view passed in is the field nested in the cell, not the cell itself, so the lookup has to
  // work from descendants too.
  EXPECT_EQ(table->rowForView(fieldOf(500)), 500);
}

TEST_F(DeletableTableViewTest, AReloadForgetsTheSelectionAndSaysSo) {
  makeTable(3);
  QSignalSpy changes(table.get(), &DeletableTableView::selectionDidChange);
  table->reloadData();
  EXPECT_EQ(changes.count(), 0);  // nothing was selected
  table->selectRowAlone(1);
  EXPECT_EQ(changes.count(), 1);
  rows_ = 2;
  table->reloadData();
  EXPECT_EQ(changes.count(), 2);
  // Row 1 still exists among the two rows left, yet without a row identity the selection is
  // dropped and announced.
  EXPECT_FALSE(table->hasSelection());
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_NE(fieldOf(1), nullptr);
  EXPECT_EQ(fieldOf(1)->text(), QStringLiteral("Row 1"));
}

TEST_F(DeletableTableViewTest, AReloadKeepsTheSelectedItemWhenRowsAreNamed) {
  makeTable(0);
  // As a controller does: the rows are read at each reload.
  QStringList items{"a", "b", "c"}, shown;
  // Copying items into shown at the moment of counting keeps the identities in step with the
  // loaded rows, even when items changes before the next reload.
  table->setNumberOfRows([&] {
    shown = items;
    return int(shown.size());
  });
  table->setRowIdentity([&](int row) { return shown.value(row); });
  table->reloadData();
  table->selectRowAlone(1);
  // Created after the selection, so the count covers only what the reloads announce.
  QSignalSpy changes(table.get(), &DeletableTableView::selectionDidChange);
  items.prepend(QStringLiteral("new"));
  table->reloadData();
  // The rows are now new, a, b, c, so "b" has moved from 1 to 2; the index changes but the
  // selected item does not.
  EXPECT_EQ(table->selectedRow(), 2);  // still "b", and nothing to announce
  EXPECT_EQ(changes.count(), 0);
  items.removeAll(QStringLiteral("b"));
  table->reloadData();
  EXPECT_FALSE(table->hasSelection());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(DeletableTableViewTest, TypeSelectFindsARowByItsText) {
  makeTable(5);
  // The letters must add up to one prefix, "del" for "delta" at row 3. Taken singly, the "e" would
  // go on to "echo" at row 4. The cells themselves read "Row N", so the match comes from the
  // type-select text.
  QTest::keyClicks(table.get(), QStringLiteral("del"));
  EXPECT_EQ(table->selectedRow(), 3);
}

TEST_F(DeletableTableViewTest, ADoubleClickOnARowRunsTheDoubleAction) {
  makeTable(3, CellTextField::DoubleClick::Nothing);
  int runs = 0;
  table->setDoubleAction([&](DeletableTableView* t) {
    EXPECT_EQ(t, table.get());
    ++runs;
  });
  // Beside the cell's text: the row itself.
  const QPoint beside(table->viewport()->width() - 5, table->rowViewportPosition(1) + 12);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, beside);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quillet

#include "DeletableTableViewTest.moc"
