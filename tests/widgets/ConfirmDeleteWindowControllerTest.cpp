/*
 * Puts a confirmation sheet over a shown window and answers it with simulated key and mouse
 * events, checking that a click runs the matching block and that the sheet stays open until a
 * block calls endSheet.
 */
#include "widgets/ConfirmDeleteWindowController.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ConfirmDeleteWindowControllerTest, ASheetIsModalToItsWindowAndAnsweredByItsBlocks) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ConfirmDeleteWindowController sheet;
  sheet.setPromptText(QStringLiteral("Delete \"org.gnome.gedit.sh\" ?"));
  int yes = 0, no = 0;
  // Both blocks capture locals by reference, so the counters and the sheet must outlive the
  // clicks; this one ends the sheet from within its own button's click.
  sheet.setYesBlock([&] {
    ++yes;
    sheet.endSheet();
  });
  sheet.setNoBlock([&] { ++no; });
  sheet.beginSheet(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.parentWidget(), &window);
  EXPECT_EQ(sheet.promptLabel()->text(), QStringLiteral("Delete \"org.gnome.gedit.sh\" ?"));
  QTest::keyClick(&sheet, Qt::Key_Escape);  // answers nothing
  EXPECT_TRUE(sheet.isVisible());
  QTest::mouseClick(sheet.noButton(), Qt::LeftButton);
  EXPECT_EQ(no, 1);
  EXPECT_TRUE(sheet.isVisible());  // the no block did not end it
  QTest::mouseClick(sheet.yesButton(), Qt::LeftButton);
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(sheet.isVisible());
}

}  // namespace
}  // namespace quillet
