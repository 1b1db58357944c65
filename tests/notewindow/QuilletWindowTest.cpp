/*
 * Checks the window's geometry and appearance in its two states: attached, hanging under the
 * status item with an arrow on top, and detached, free to be dragged and collapsed. Coordinates
 * are global with y growing downwards, so a fixed top edge means that height changes happen below.
 * Moving the fixture's anchor does not move the window by itself; attaching again reads it. A live
 * resize has to be opened with beginLiveResize and closed with endLiveResize, and between the two
 * the centre and size limits apply.
 */
#include "notewindow/QuilletWindow.h"

#include "notewindow/NoteWindowFixture.h"

namespace quillet {
namespace {

using QuilletWindowTest = test::NoteWindowFixture;

TEST_F(QuilletWindowTest, AFreshWindowIsAFramelessSquareOnTopThatTakesTheKeyboard) {
  EXPECT_EQ(window->frame(), QRectF(0, 0, 250, 250));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window->canBecomeKey());
  EXPECT_TRUE(window->attached());
  EXPECT_FALSE(window->isCollapsed());
  // This is the opacity kept for vapel mode, not the one in force now.
  EXPECT_DOUBLE_EQ(window->vapelModeAlpha(), 0.3);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(QuilletWindowTest, AttachingHangsTheWindowCentredUnderTheStatusItem) {
  window->setAttached(true);
  EXPECT_EQ(window->frame(), QRectF(1011 - 125, 22, 250, 250));
  EXPECT_FALSE(window->isMovableByWindowBackground());
  // The window has not been shown, so isVisible() would be false; isVisibleTo asks whether the
  // arrow would appear along with the window.
  EXPECT_TRUE(content().popOverArrowView()->isVisibleTo(window.get()));
  EXPECT_EQ(content().popOverArrowView()->geometry(), QRect(0, 0, 250, 10));
  // The arrow strip takes the top 10 of the 250, leaving 240 for the note.
  EXPECT_EQ(content().noteView()->geometry(), QRect(0, 10, 250, 240));
  EXPECT_EQ(storedOrigin(), "{886, 22}");

  // An odd width puts the left edge on a half, 1011 - 150.5 = 860.5, and the frame must keep it.
  window->setFrame(QRectF(0, 0, 301, 250));
  window->setAttached(true);
  EXPECT_DOUBLE_EQ(window->frame().x(), 1011 - 150.5);  // no rounding of the frame

  anchor = QRectF(400, 0, 22, 22);  // the tray moved: attaching again follows it
  // The window is attached already; the repeated call still has to place it anew, at 400 + 11 =
  // 411.
  window->setAttached(true);
  EXPECT_DOUBLE_EQ(window->frame().center().x(), 411);
}

TEST_F(QuilletWindowTest, ADoubleClickCollapsesAndExpandsADetachedWindowKeepingItsTop) {
  window->setAttached(false);
  window->setFrame(QRectF(100, 300, 250, 250));
  window->show();
  // Detached, the arrow strip has no height and the note fills the whole window.
  EXPECT_EQ(content().popOverArrowView()->height(), 0);
  EXPECT_EQ(content().noteView()->geometry(), QRect(0, 0, 250, 250));

  doubleClickBackground();
  EXPECT_TRUE(window->isCollapsed());
  // Collapsed, 50 of the height remain, and the top stays at 300.
  EXPECT_EQ(window->frame(), QRectF(100, 300, 250, 50));
  doubleClickBackground();
  EXPECT_FALSE(window->isCollapsed());
  // Expanding ends at a height of 260, not at the 250 set above; position and width are unchanged.
  EXPECT_EQ(window->frame(), QRectF(100, 300, 250, 260));

  QTest::mouseClick(content().noteView(), Qt::LeftButton, {}, QPoint(30, 4));  // a single click does nothing
  EXPECT_EQ(window->frame().height(), 260);
}

TEST_F(QuilletWindowTest, AnAttachedWindowIgnoresDoubleClicksAndAHiddenOneHearsNoClick) {
  window->setAttached(true);
  window->show();
  const QRectF before = window->frame();
  doubleClickBackground();
  EXPECT_EQ(window->frame(), before);

  // Detached, the window would react to a double click, so being hidden is the one thing that
  // stops it here.
  window->setAttached(false);
  window->hide();
  doubleClickBackground();
  EXPECT_FALSE(window->isCollapsed());
}

TEST_F(QuilletWindowTest, AttachingACollapsedWindowExpandsItDownwardsDetachingLeavesItInPlace) {
  window->setAttached(false);
  window->setFrame(QRectF(100, 300, 250, 250));
  // Passes the click count directly, so this works on a window that was never shown.
  window->mouseDown(2);
  ASSERT_TRUE(window->isCollapsed());
  window->setAttached(false);  // detaching again: stays collapsed, stays put
  EXPECT_TRUE(window->isCollapsed());
  EXPECT_EQ(window->frame(), QRectF(100, 300, 250, 50));
  EXPECT_TRUE(window->isMovableByWindowBackground());

  window->setAttached(true);
  EXPECT_FALSE(window->isCollapsed());
  // Attaching both expands the window to 260 and moves it from (100, 300) to its place under the
  // status item.
  EXPECT_EQ(window->frame(), QRectF(1011 - 125, 22, 250, 260));
  window->setAttached(false);
  // Detaching changes no part of the frame.
  EXPECT_EQ(window->frame(), QRectF(1011 - 125, 22, 250, 260));
}

TEST_F(QuilletWindowTest, ResizingKeepsTheCentreAndTheTopEdgeWithinTheLimits) {
  window->setAttached(false);
  window->setFrame(QRectF(200, 100, 400, 300));
  // Fixes the centre for the whole resize: 200 + 400 / 2 = 400.
  window->beginLiveResize();
  EXPECT_DOUBLE_EQ(window->centerX(), 400);
  window->liveResizeTo(QuilletWindow::ResizeEdge::Left, QPointF(-100, 0));
  // Pulling the left edge out by 100 makes the width 500, and keeping the centre puts the left
  // side at 400 - 250 = 150. So both sides move by 50.
  EXPECT_EQ(window->frame(), QRectF(150, 100, 500, 300));
  window->liveResizeTo(QuilletWindow::ResizeEdge::BottomRight, QPointF(-300, 900));
  // The drag goes below the smallest width and beyond the largest height, so both are cut, to 250
  // and 1000. The left side becomes 400 - 125 = 275 and the top stays at 100.
  EXPECT_EQ(window->frame(), QRectF(275, 100, 250, 1000));
  window->endLiveResize();
  window->setFrame(QRectF(10, 10, 100, 100));  // outside a resize, a frame is taken as given
  EXPECT_EQ(window->frame(), QRectF(10, 10, 100, 100));
}

TEST_F(QuilletWindowTest, ResizingAnAttachedWindowKeepsItOnTheScreenAndTheArrowOnTheStatusItem) {
  // In the first row the item's centre is 1251, so a centred window 450 wide would reach 1476,
  // past the screen, even before it is widened. The window then has to shift while the arrow stays
  // on the item.
  const struct {
    const char* name;
    QRectF anchor;
    QuilletWindow::ResizeEdge edge;
    QPointF drag;
  } cases[] = {
      {"widened at the right edge of the screen", QRectF(1240, 0, 22, 22), QuilletWindow::ResizeEdge::Right, QPointF(300, 0)},
      {"widened at the left edge of the screen", QRectF(20, 0, 22, 22), QuilletWindow::ResizeEdge::Left, QPointF(-400, 0)},
      {"widened to the largest size", QRectF(1000, 0, 22, 22), QuilletWindow::ResizeEdge::BottomRight, QPointF(900, 100)},
      {"narrowed again", QRectF(1240, 0, 22, 22), QuilletWindow::ResizeEdge::Left, QPointF(200, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved before attaching, because attaching is what reads it.
    anchor = c.anchor;
    window->setFrame(QRectF(0, 0, 450, 250));
    window->setAttached(true);
    window->beginLiveResize();
    window->liveResizeTo(c.edge, c.drag);
    const QRectF frame = window->frame();
    EXPECT_GE(frame.left(), kScreen.left());
    EXPECT_LE(frame.right(), kScreen.right()) << "the settings button stays within reach";
    EXPECT_EQ(frame.top(), 22) << "the top edge stays under the status item";
    // The tip's position is optional, so it is asserted before being dereferenced.
    ASSERT_TRUE(content().popOverArrowView()->tipX());
    // The tip is measured from the window's left edge. For a centred window that is half the
    // width, and it differs once the screen edge pushes the window aside.
    EXPECT_DOUBLE_EQ(*content().popOverArrowView()->tipX(), anchor.center().x() - frame.left())
        << "the arrow points at the status item";
    EXPECT_GE(*content().popOverArrowView()->tipX(), 0);
    EXPECT_LE(*content().popOverArrowView()->tipX(), frame.width()) << "from within the window";
    // Ends the resize so that the next row's setFrame is taken as given.
    window->endLiveResize();
  }
}

TEST_F(QuilletWindowTest, EveryMoveStoresTheOriginAndADetachedWindowIsDraggedByItsBackground) {
  window->setAttached(false);
  window->setFrame(QRectF(300, 200, 250, 250));
  // The place is stored even though the window has not been shown yet.
  EXPECT_EQ(storedOrigin(), "{300, 200}");
  window->show();
  // The window's corner (300, 200) plus the local point (30, 5) used in each event.
  const QPointF grab = QPointF(330, 205);
  // One event at a time: events of one pointer share their point.
  const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The local point stays the same while the global one moves, as it does when a window follows
    // the pointer.
    QMouseEvent event(type, QPointF(30, 5), global, button, buttons, {});
    QCoreApplication::sendEvent(window.get(), &event);
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  // A move names no button of its own; the held left button appears only in the set of pressed
  // ones.
  send(QEvent::MouseMove, grab + QPointF(50, 70), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grab + QPointF(50, 70), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(window->frame().topLeft(), QPointF(350, 270));
  EXPECT_EQ(storedOrigin(), "{350, 270}");
}

TEST_F(QuilletWindowTest, TheArrowIsDrawnInTheThemeOnlyWhileAttached) {
  window->setAttached(true);
  EXPECT_TRUE(content().popOverArrowView()->drawsTriangle());
  EXPECT_EQ(content().popOverArrowView()->color(), h.themes.currentTheme().gradientStartColor);
  // No further call is made on the window, so the arrow has to pick up the new theme by itself.
  h.themes.setCurrentTheme(QLTheme::greenTheme());
  EXPECT_EQ(content().popOverArrowView()->color(), QLTheme::greenTheme().gradientStartColor);

  window->show();
  QImage strip = content().popOverArrowView()->grab().toImage();
  // Column 125 is the middle of the strip, and row 8 is near the lower end of its 10 rows, where
  // the triangle is wide.
  EXPECT_EQ(strip.pixelColor(125, 8).rgb(), QLTheme::greenTheme().gradientStartColor.rgb());  // inside
  EXPECT_EQ(strip.pixelColor(5, 5).alpha(), 0);                                               // around it
  window->setAttached(false);
  EXPECT_FALSE(content().popOverArrowView()->drawsTriangle());
}

TEST_F(QuilletWindowTest, TheMouseCrossingIsReportedOnlyInVapelMode) {
  test::RecordingObserver crossings(h.center, {"QLNotesWindowMouseEnteredNotification",
                                               "QLNotesWindowMouseExitedNotification"});
  // The crossing events go to the content widget, which turns them into notifications; the same
  // two events are sent again once vapel mode is on.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&content(), &enter);
  QCoreApplication::sendEvent(&content(), &leave);
  EXPECT_TRUE(crossings.names().isEmpty());
  // The window is detached before vapel mode is switched on, the state in which crossings matter
  // for dimming.
  h.preferences.setAttached(false);
  h.preferences.setVapelMode(true);
  QCoreApplication::sendEvent(&content(), &enter);
  QCoreApplication::sendEvent(&content(), &leave);
  EXPECT_EQ(crossings.names(),
            QStringList({"QLNotesWindowMouseEnteredNotification", "QLNotesWindowMouseExitedNotification"}));
}

}  // namespace
}  // namespace quillet
