/*
 * Draws row views into images and inside a table, then reads back pixels and cell palettes to see
 * how a selection is shown. Task rows mark it with a tinted outline over white, while other rows
 * stay white and recolour the text of their cell. That recolouring is a side effect of drawing, so
 * the palettes are read only after a draw.
 */
#include "widgets/CustomRowView.h"

#include <QImage>
#include <QPainter>

#include "TableFixture.h"
#include "platform/appkit/Color.h"

namespace quillet {
namespace {

QImage drawn(const CustomRowView& view, bool selected, QWidget* cell = nullptr) {
  QImage image(200, 25, QImage::Format_ARGB32);
  // No check expects red, so a pixel that drawRect leaves untouched fails the comparison with
  // white.
  image.fill(Qt::red);
  QPainter painter(&image);
  view.drawRect(&painter, image.rect(), selected, cell);
  painter.end();
  return image;
}

TEST(CustomRowViewTest, TaskRowsShowTheirSelectionByAnOutlineOnWhite) {
  CustomRowView view;
  view.setForTasks(true);
  const QImage selected = drawn(view, true), plain = drawn(view, false);
  EXPECT_EQ(selected.pixelColor(100, 12), QColor(Qt::white));
  EXPECT_EQ(plain.pixelColor(100, 12), QColor(Qt::white));
  // The outline's line (drawn smooth, so partly blended with the white).
  const QColor blue = selected.pixelColor(100, 4);
  // Greys have equal red and blue, so the gap measures the tint: 0x3C75B8 gives 184 - 60 = 124 at
  // full strength and about 62 when half blended with white.
  EXPECT_GT(blue.blue() - blue.red(), 40);
  const QColor grey = plain.pixelColor(100, 4);
  EXPECT_EQ(grey.red(), grey.blue());
  EXPECT_GT(grey.red(), 200);  // light grey, mostly transparent on white
}

TEST(CustomRowViewTest, OtherRowsShowTheirSelectionOnlyInTheTextColour) {
  CustomRowView view;
  QWidget* cell = test::makeTextCell(QStringLiteral("Shopping"), CellTextField::DoubleClick::Nothing);
  std::unique_ptr<QWidget> owner(cell);
  CellTextField* field = cell->findChild<CellTextField*>();
  const QImage selected = drawn(view, true, cell);
  EXPECT_EQ(field->palette().color(QPalette::Text), Color::withNetHex(0x3C75B8));
  EXPECT_EQ(selected.pixelColor(100, 12), QColor(Qt::white));  // no selection background
  // The same cell is drawn again, so this draw has to undo the selected colour.
  drawn(view, false, cell);
  EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_FALSE(view.isEmphasized());
  view.setEmphasized(true);
  EXPECT_FALSE(view.isEmphasized());
}

TEST(CustomRowViewTest, ATableDrawsItsRowsWithTheirRowViews) {
  DeletableTableView table;
  table.setNumberOfRows([] { return 3; });
  table.setRowHeight(25);
  table.setCellFactory([](int row, int) {
    return test::makeTextCell(QStringLiteral("Row %1").arg(row), CellTextField::DoubleClick::Nothing);
  });
  table.setRowViewFactory([](int) { return CustomRowView(); });
  table.resize(200, 100);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  table.reloadData();
  table.selectRowAlone(1);
  // grab() paints at once, without waiting for the event loop, so the new colours are in place
  // when the palettes are read.
  table.grab();  // draws
  const auto colourOf = [&](int row) {
    return table.viewAt(row)->findChild<CellTextField*>()->palette().color(QPalette::Text);
  };
  EXPECT_EQ(colourOf(1), Color::withNetHex(0x3C75B8));
  EXPECT_EQ(colourOf(0), QColor(Qt::black));
  table.selectRowAlone(0);
  table.grab();
  EXPECT_EQ(colourOf(0), Color::withNetHex(0x3C75B8));
  EXPECT_EQ(colourOf(1), QColor(Qt::black));
}

}  // namespace
}  // namespace quillet
