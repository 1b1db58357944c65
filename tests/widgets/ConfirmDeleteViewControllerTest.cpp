#include "widgets/ConfirmDeleteViewController.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>


namespace quillet {
namespace {

class ConfirmDeleteViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(640, 300);
    anchor = new QWidget(&window);
    anchor->setGeometry(10, 10, 150, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // A popover whose blocks count their runs and close it, as the tables' blocks do.
  QPointer<ConfirmDeleteViewController> ask(QWidget* row = nullptr) {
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
    popover->showRelativeTo(row ? row : anchor);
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

// A row that reaches the window's right edge, as a task's row does: the popover stays over the
// window, not over the programs beside it.
TEST_F(ConfirmDeleteViewControllerTest, BesideARowAsWideAsTheWindowItStaysInsideTheWindow) {
  auto* row = new QWidget(&window);
  row->setGeometry(200, 100, 440, 25);
  row->show();
  auto popover = ask(row);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  // Give or take the stand-in frame the offscreen platform puts around every window, a popup's too;
  // the desktop test holds it to the pixel on X11.
  const QRect frame = window.frameGeometry();
  EXPECT_LE(popover->geometry().right(), frame.right() + 4);
  EXPECT_GE(popover->geometry().left(), frame.left());
  EXPECT_LT(popover->geometry().left(), row->mapToGlobal(QPoint(row->width(), 0)).x()) << "it moved in from the edge";
  EXPECT_NEAR(popover->geometry().center().y(), row->mapToGlobal(row->rect().center()).y(), 2);
}

TEST_F(ConfirmDeleteViewControllerTest, EscapeClosesItAndRunsNeitherBlock) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  QTest::keyClick(popover->yesButton(), Qt::Key_Escape);
  EXPECT_FALSE(popover && popover->isVisible());
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(no, 0);
}

TEST_F(ConfirmDeleteViewControllerTest, ReturnRunsTheYesBlockOnce) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  QTest::keyClick(popover.data(), Qt::Key_Return);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  QTest::qWait(0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popover.isNull());  // freed once closed
}

TEST_F(ConfirmDeleteViewControllerTest, TheButtonsRunTheirBlocks) {
  auto popover = ask();
  QTest::mouseClick(popover->noButton(), Qt::LeftButton);
  EXPECT_EQ(no, 1);
  EXPECT_FALSE(popover && popover->isVisible());
  auto second = ask();
  QTest::mouseClick(second->yesButton(), Qt::LeftButton);
  EXPECT_EQ(yes, 1);
}

TEST_F(ConfirmDeleteViewControllerTest, ClickingOutsideClosesItAndRunsNeitherBlock) {
  auto popover = ask();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
  // Through the window system, as a real click comes.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(620, 280));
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
  QTest::keyClick(popover, Qt::Key_Return);
  EXPECT_TRUE(popover->isVisible());  // it stays open
  popover->dismiss();
}

}  // namespace
}  // namespace quillet
