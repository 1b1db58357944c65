/*
 * Provides the shared table setup for widget tests: a cell builder, delegates that only record
 * their calls, and a fixture that builds, shows and fills a table. Tests call makeTable first,
 * since table is null until then, and may later change rows_ and reload to alter the row count.
 */
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "widgets/CellTextField.h"
#include "widgets/DeletableTableView.h"
#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

namespace quillet::test {

// A table cell with a text field, as the browser's cells have.
inline QWidget* makeTextCell(const QString& text, CellTextField::DoubleClick doubleClick) {
  auto* cell = new QWidget;
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(4, 0, 4, 0);
  auto* field = new CellTextField(cell);
  field->setText(text);
  field->setDoubleClickAction(doubleClick);
  layout->addWidget(field);
  // The stretch takes up the width right of the field, leaving room to click on the row beside its
  // text.
  layout->addStretch();
  return cell;
}

class RecordingDelegates : public QObject, public DeleteRowDelegate, public InterTableKeyboardNavigationDelegate {
 public:
  void deleteRow(int row) override { deleted.push_back(row); }
  void leftArrow() override { ++lefts; }
  void rightArrow() override { ++rights; }
  std::vector<int> deleted;
  int lefts = 0, rights = 0;
};

// A shown table of `rows` rows of 25 pixels, each with a text cell "Row N".
class TableFixture : public ::testing::Test {
 protected:
  void makeTable(int rows, CellTextField::DoubleClick doubleClick = CellTextField::DoubleClick::EnterEditing) {
    rows_ = rows;
    table = std::make_unique<DeletableTableView>();
    // Reads rows_ at each call instead of copying it. rows_ is declared before table and so
    // outlives it when the fixture is destroyed.
    table->setNumberOfRows([this] { return rows_; });
    table->setTypeSelectText([](int row) {
      static const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo"};
      // The words repeat after five rows, so row 5 is "alpha" again and a prefix names a single
      // row only in tables of up to five.
      return QString::fromLatin1(words[row % 5]);
    });
    table->setRowHeight(25);
    table->setCellFactory([doubleClick](int row, int) { return makeTextCell(QStringLiteral("Row %1").arg(row), doubleClick); });
    table->resize(300, 200);
    table->show();
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void; on
    // failure the reload and the focus below are skipped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    table->reloadData();
    table->setFocus();
  }
  CellTextField* fieldOf(int row) const {
    // Rows without a cell, such as those scrolled out of view, give null here and so a null field.
    QWidget* cell = table->viewAt(row);
    return cell ? cell->findChild<CellTextField*>() : nullptr;
  }
  QPoint textPoint(CellTextField* field) const { return QPoint(8, field->height() / 2); }

  int rows_ = 0;
  std::unique_ptr<DeletableTableView> table;
};

}  // namespace quillet::test
