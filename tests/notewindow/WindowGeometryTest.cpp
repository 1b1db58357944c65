#include "notewindow/WindowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TestSupport.h"

namespace quillet {
namespace {

using namespace WindowGeometry;

// The primary screen's height that y-up measurements are flipped against.
constexpr double kScreenHeight = 800;

std::string show(const QRectF& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
         std::to_string(r.height()) + ")";
}

#define EXPECT_RECT(actual, expected) EXPECT_EQ(show(actual), show(expected))

// Worked examples given in y-up points (origin at the bottom left, as a menu-bar desktop measures),
// checked through the one conversion to our y-down frames.
TEST(WindowGeometryTest, AttachedFrameHangsCentredUnderTheStatusItem) {
  const QRectF itemYUp(1000, 778, 25, 22);  // midX 1012.5, minY 778
  struct Row {
    QSizeF size;
    QRectF expectedYUp;
  } rows[] = {
      {{250, 250}, {1012.5 - 125, 778 - 250, 250, 250}},
      {{301, 250}, {1012.5 - 150.5, 778 - 250, 301, 250}},  // no rounding
      {{400, 600}, {1012.5 - 200, 778 - 600, 400, 600}},
      {{250, 0}, {1012.5 - 125, 778 - 250, 250, 0}},  // a zero height counts as 250 for the placement
  };
  for (const Row& row : rows) {
    const QRectF frame = attachedFrame(toYDown(itemYUp, kScreenHeight), row.size);
    EXPECT_RECT(toYUp(frame, kScreenHeight), row.expectedYUp) << row.size.width() << "x" << row.size.height();
  }
  // In our own terms: the window's top edge is the item's bottom edge.
  EXPECT_RECT(attachedFrame(QRectF(1257, 1, 22, 22), {250, 250}), QRectF(1143, 23, 250, 250));
}

// A tray at either end of a panel: the note moves onto the screen and the arrow still points at the icon.
TEST(WindowGeometryTest, AnAttachedNoteStaysOnItsScreenWithTheArrowOverTheItem) {
  const QRectF screen(0, 0, 1280, 800);
  struct Row {
    QRectF anchor;
    QRectF expected;
    double tipX;      // as asked for
    double drawnTip;  // as drawn in a 250-wide strip
  };
  const Row rows[] = {
      {{600, 1, 22, 22}, {486, 23, 250, 250}, 125, 125},     // fits: centred, as before
      {{1257, 1, 22, 22}, {1030, 23, 250, 250}, 238, 232},   // far right: the base clear of the round corner
      {{1270, 1, 10, 10}, {1030, 11, 250, 250}, 245, 232},   // at the very edge: the same
      {{2, 1, 22, 22}, {0, 23, 250, 250}, 13, 18},           // far left
      {{20, 1, 22, 22}, {0, 23, 250, 250}, 31, 31},          // near the left: as asked
  };
  for (const Row& row : rows) {
    const QRectF frame = attachedFrameOnScreen(row.anchor, {250, 250}, screen);
    EXPECT_RECT(frame, row.expected);
    EXPECT_EQ(arrowTipX(row.anchor, frame), row.tipX);
    EXPECT_EQ(arrowTriangle({250, kArrowStripHeight}, arrowTipX(row.anchor, frame))[1].x(), row.drawnTip);
  }
  // Wider than the screen, or no screen known: placed as the plain rule says.
  EXPECT_RECT(attachedFrameOnScreen(QRectF(1257, 1, 22, 22), {1400, 250}, screen),
              attachedFrame(QRectF(1257, 1, 22, 22), {1400, 250}));
  EXPECT_RECT(attachedFrameOnScreen(QRectF(1257, 1, 22, 22), {250, 250}, QRectF()), QRectF(1143, 23, 250, 250));
}

TEST(WindowGeometryTest, AnchorFallsBackFromTrayToPointerToScreenCorner) {
  const QRectF screen(0, 0, 1280, 800);
  struct Row {
    const char* what;
    std::optional<QRectF> tray;
    std::optional<QPointF> pointer;
    QRectF expected;
  } rows[] = {
      {"tray geometry", QRectF(1257, 1, 22, 22), QPointF(5, 5), QRectF(1257, 1, 22, 22)},
      {"empty tray geometry, pointer", QRectF(0, 0, 0, 0), QPointF(640, 12), QRectF(640, 12, 0, 0)},
      {"no tray geometry, pointer", std::nullopt, QPointF(640, 12), QRectF(640, 12, 0, 0)},
      {"nothing: top-right corner", std::nullopt, std::nullopt, QRectF(1155, 0, 0, 0)},
      {"empty tray, no pointer", QRectF(1257, 1, 0, 0), std::nullopt, QRectF(1155, 0, 0, 0)},
  };
  for (const Row& row : rows) EXPECT_RECT(statusItemAnchor(row.tray, row.pointer, screen), row.expected) << row.what;
  // The corner fallback puts a default window flush with the top-right corner of the screen.
  EXPECT_RECT(attachedFrame(statusItemAnchor(std::nullopt, std::nullopt, screen), {250, 250}),
              QRectF(1030, 0, 250, 250));
}

TEST(WindowGeometryTest, LiveResizeKeepsTheCentreAndTheTopEdge) {
  const QRectF current(100, 100, 400, 300);
  const double centerX = current.center().x();  // taken when the drag began
  struct Row {
    const char* what;
    QRectF requested;
    QRectF expected;
  } rows[] = {
      {"left edge dragged 100 out", {0, 100, 500, 300}, {50, 100, 500, 300}},  // 50 on each side
      {"right edge dragged 100 out", {100, 100, 500, 300}, {50, 100, 500, 300}},
      {"top edge dragged up", {100, 60, 400, 340}, {100, 100, 400, 340}},
      {"bottom edge dragged down", {100, 100, 400, 380}, {100, 100, 400, 380}},
      {"odd width: half rounded down", {100, 100, 401, 300}, {100, 100, 401, 300}},
      {"corner dragged in", {150, 150, 300, 250}, {150, 100, 300, 250}},
  };
  for (const Row& row : rows) EXPECT_RECT(liveResizeFrame(row.requested, current, centerX), row.expected) << row.what;

  // The same rule as a y-up desktop states it: y := current y + current height - requested height.
  const QRectF currentYUp(100, 400, 400, 300);
  const QRectF requestedYUp(0, 333, 500, 340);
  const QRectF resized =
      liveResizeFrame(toYDown(requestedYUp, kScreenHeight), toYDown(currentYUp, kScreenHeight), 300);
  EXPECT_RECT(toYUp(resized, kScreenHeight), QRectF(50, 400 + 300 - 340, 500, 340));
}

TEST(WindowGeometryTest, UserResizingStaysWithinLimits) {
  EXPECT_EQ(clampedToResizeLimits({100, 50}), QSizeF(250, 250));
  EXPECT_EQ(clampedToResizeLimits({400, 1200}), QSizeF(400, 1000));
  EXPECT_EQ(clampedToResizeLimits({250, 1000}), QSizeF(250, 1000));
}

TEST(WindowGeometryTest, CollapseAndExpandKeepTheTopEdge) {
  // A detached 250-high window collapses to 50 and expands to 260, its top edge fixed (y-up numbers).
  const QRectF startYUp(300, 200, 250, 250);  // top at 450
  const QRectF collapsed = withHeightKeepingTop(toYDown(startYUp, kScreenHeight), kCollapsedHeight);
  EXPECT_RECT(toYUp(collapsed, kScreenHeight), QRectF(300, 200 + 250 - 50, 250, 50));
  const QRectF expanded = withHeightKeepingTop(collapsed, kExpandedHeight);
  EXPECT_RECT(toYUp(expanded, kScreenHeight), QRectF(300, 400 - (260 - 50), 250, 260));
  EXPECT_DOUBLE_EQ(expanded.top(), toYDown(startYUp, kScreenHeight).top());

  // frameFor centres exactly (no rounding), unlike the live resize.
  EXPECT_RECT(frameFor({301, 120}, 300, QRectF(10, 40, 250, 250)), QRectF(149.5, 40, 301, 120));
}

TEST(WindowGeometryTest, OnlyADoubleClickOnADetachedWindowCollapsesOrExpands) {
  struct Row {
    int clicks;
    bool attached;
    bool collapsed;
    BackgroundClick expected;
  } rows[] = {
      {2, false, false, BackgroundClick::Collapse}, {2, false, true, BackgroundClick::Expand},
      {2, true, false, BackgroundClick::Ignored},   {2, true, true, BackgroundClick::Ignored},
      {1, false, false, BackgroundClick::Ignored},  {3, false, true, BackgroundClick::Ignored},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(backgroundClick(row.clicks, row.attached, row.collapsed), row.expected)
        << row.clicks << " clicks, attached " << row.attached << ", collapsed " << row.collapsed;
  }
}

TEST(WindowGeometryTest, ArrowStripAndNoteStack) {
  EXPECT_RECT(arrowStripRect({250, 250}, true), QRectF(0, 0, 250, 10));
  EXPECT_RECT(noteViewRect({250, 250}, true), QRectF(0, 10, 250, 240));
  EXPECT_RECT(arrowStripRect({250, 250}, false), QRectF(0, 0, 250, 0));
  EXPECT_RECT(noteViewRect({250, 250}, false), QRectF(0, 0, 250, 250));
  EXPECT_RECT(noteViewRect({250, 6}, true), QRectF(0, 6, 250, 0));  // never a negative height

  // Corners given y-up in the strip, (115, 0), (125, 10), (135, 0), for widths 250 and 251 (truncated).
  for (double width : {250.0, 251.0}) {
    const auto corners = arrowTriangle({width, kArrowStripHeight});
    const QPointF expectedYUp[] = {{115, 0}, {125, 10}, {135, 0}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(corners[i], QPointF(expectedYUp[i].x(), kArrowStripHeight - expectedYUp[i].y()))
          << "width " << width << " corner " << i;
    }
  }
}

TEST(WindowGeometryTest, WindowOriginIsWrittenInBracesAndReadBackLeniently) {
  struct Written {
    QPointF point;
    const char* text;
  } written[] = {
      {{10, 20}, "{10, 20}"},     {{-3.5, 0.25}, "{-3.5, 0.25}"}, {{-0.0, 0}, "{0, 0}"},
      {{1143, 23}, "{1143, 23}"}, {{149.5, -40}, "{149.5, -40}"},
  };
  for (const Written& w : written) {
    EXPECT_EQ(stringFromPoint(w.point), QString::fromLatin1(w.text));
    EXPECT_EQ(pointFromString(QString::fromLatin1(w.text)), w.point) << w.text;
  }
  const QPointF third(1.0 / 3.0, 2.0 / 3.0);
  EXPECT_EQ(pointFromString(stringFromPoint(third)), third);  // exact round trip

  struct Read {
    const char* text;
    QPointF expected;
  } read[] = {
      {"{1.5,-2}", {1.5, -2}},   {" { 12 , 34 } ", {12, 34}},   {"{1e3, 2E-1}", {1000, 0.2}},
      {"{7}", {7, 0}},           {"", {0, 0}},                  {"garbage", {0, 0}},
      {"{x, y}", {0, 0}},        {"{1e999, 5}", {0, 5}},        {"{.5, +8}", {0.5, 8}},
      {"{10, 20, 30}", {10, 20}},
  };
  for (const Read& r : read) EXPECT_EQ(pointFromString(QString::fromLatin1(r.text)), r.expected) << r.text;
}

TEST(WindowGeometryTest, ARestoredFrameOffEveryScreenIsBroughtOntoOne) {
  const QRectF laptop(0, 0, 1280, 800);
  const QRectF monitor(1280, 0, 1920, 1080);
  struct Row {
    const char* what;
    QList<QRectF> screens;
    QRectF frame;
    QRectF expected;
  } rows[] = {
      {"on the screen", {laptop}, {300, 200, 250, 250}, {300, 200, 250, 250}},
      {"partly over the edge, enough shows", {laptop}, {1100, 600, 250, 250}, {1100, 600, 250, 250}},
      {"on the second screen", {laptop, monitor}, {2000, 500, 250, 250}, {2000, 500, 250, 250}},
      {"far left", {laptop}, {-5000, 100, 250, 250}, {0, 100, 250, 250}},
      {"top-left just off the left edge", {laptop}, {-100, 10, 250, 250}, {0, 10, 250, 250}},
      {"only a corner shows", {laptop}, {1270, 790, 250, 250}, {1030, 550, 250, 250}},
      {"screen that went away", {laptop}, {2000, 500, 250, 250}, {1030, 500, 250, 250}},
      {"far beyond two screens", {laptop, monitor}, {5000, 5000, 250, 250}, {2950, 830, 250, 250}},
      {"bigger than the screen", {laptop}, {-50, -50, 1500, 900}, {0, 0, 1500, 900}},
      {"a stored origin that was garbage (zero)", {QRectF(0, 24, 1280, 776)}, {0, 0, 250, 250}, {0, 24, 250, 250}},
      {"no screens known", {}, {-5000, 100, 250, 250}, {-5000, 100, 250, 250}},
  };
  for (const Row& row : rows) EXPECT_RECT(keptOnScreens(row.frame, row.screens), row.expected) << row.what;
}

}  // namespace
}  // namespace quillet
