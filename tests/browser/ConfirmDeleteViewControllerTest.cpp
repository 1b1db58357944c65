/*
 * Opens the delete popover beside an anchor widget and answers it by Return, by its buttons and by
 * a click elsewhere, counting which block ran. The blocks close the popover themselves; with none
 * set, the same answers leave it open. A closed popover is deleted later, so ask returns a
 * QPointer, which turns null when that happens.
 */
#include "browser/ConfirmDeleteViewController.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>


namespace quillet {
namespace {

class ConfirmDeleteViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    anchor = new QWidget(&window);
    anchor->setGeometry(10, 10, 150, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // A popover whose blocks count their runs and close it, as the tables' blocks do.
  QPointer<ConfirmDeleteViewController> ask() {
    // The window is its parent, so a popover still open at the end of a test is destroyed with it.
    auto* popover = new ConfirmDeleteViewController(&window);
    popover->setPromptText(QStringLiteral("Delete \"Shopping\" ?"));
    popover->setYesBlock([this, popover] {
      ++yes;
      popover->dismiss();
    });
    popover->setNoBlock([this, popover] {
      ++no;
      popover->dismiss();
    });
    popover->showRelativeTo(anchor);
    return popover;
  }
  QWidget window;
  QWidget* anchor = nullptr;
  int yes = 0, no = 0;
};

TEST_F(ConfirmDeleteViewControllerTest, OpensRightOfTheAnchorWithItsPrompt) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  EXPECT_EQ(popover->promptLabel()->text(), QStringLiteral("Delete \"Shopping\" ?"));
  // Its left edge at the anchor's right edge (give or take the popup's frame).
  EXPECT_NEAR(popover->x(), anchor->mapToGlobal(QPoint(anchor->width(), 0)).x(), 3);
  popover->setPromptText(QStringLiteral("Delete \"Work\" ?"));
  EXPECT_EQ(popover->promptLabel()->text(), QStringLiteral("Delete \"Work\" ?"));
}

TEST_F(ConfirmDeleteViewControllerTest, ReturnRunsTheYesBlockOnce) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  QTest::keyClick(popover.data(), Qt::Key_Return);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  QTest::qWait(0);
  // A deferred deletion is a posted event that may wait for a return to an outer event loop, so it
  // is delivered here by name before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popover.isNull());  // freed once closed
}

TEST_F(ConfirmDeleteViewControllerTest, TheButtonsRunTheirBlocks) {
  auto popover = ask();
  QTest::mouseClick(popover->noButton(), Qt::LeftButton);
  EXPECT_EQ(no, 1);
  // Hidden or already deleted both count as closed, so the pointer is tested before it is used.
  EXPECT_FALSE(popover && popover->isVisible());
  auto second = ask();
  QTest::mouseClick(second->yesButton(), Qt::LeftButton);
  EXPECT_EQ(yes, 1);
}

TEST_F(ConfirmDeleteViewControllerTest, ClickingOutsideClosesItAndRunsNeitherBlock) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  // Through the window system, as a real click comes.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(380, 280));
  EXPECT_FALSE(popover && popover->isVisible());
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(no, 0);
}

TEST_F(ConfirmDeleteViewControllerTest, WithoutBlocksTheButtonsDoNothing) {
  auto* popover = new ConfirmDeleteViewController(&window);
  popover->showRelativeTo(anchor);
  EXPECT_EQ(popover->promptLabel()->text(), QStringLiteral("Delete Me?"));
  QTest::mouseClick(popover->yesButton(), Qt::LeftButton);
  QTest::mouseClick(popover->noButton(), Qt::LeftButton);
  // Yes, No and Return in turn find no block to run, so nothing dismisses the popover and the test
  // has to do it at the end.
  QTest::keyClick(popover, Qt::Key_Return);
  EXPECT_TRUE(popover->isVisible());  // it stays open
  popover->dismiss();
}

}  // namespace
}  // namespace quillet
