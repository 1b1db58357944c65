#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

namespace quillet {

// The note window's frame arithmetic, free of widgets so that every rule can be checked in a table.
// Everything here is in Qt's global coordinates: device-independent pixels, y pointing down, a frame's
// position is its top-left corner. Measurements written for a y-up screen (origin at the bottom-left of
// the primary screen) go through toYDown/toYUp exactly once, at the edge.
namespace WindowGeometry {

inline constexpr double kDefaultSide = 250.0;      // a fresh window is this square
inline constexpr double kMinimumSide = 250.0;      // smallest the user can resize to
inline constexpr double kMaximumSide = 1000.0;     // largest the user can resize to
inline constexpr double kCollapsedHeight = 50.0;   // the strip a double click collapses to
inline constexpr double kExpandedHeight = 260.0;   // what a double click or attaching expands to
inline constexpr double kArrowStripHeight = 10.0;  // the arrow strip above the note while attached
inline constexpr double kArrowHalfBase = 10.0;     // the arrow's base is twice this wide
inline constexpr double kNoteCornerRadius = 4.0;   // the note's body has rounded corners
inline constexpr double kMinimumVisible = 50.0;    // what must show of a restored window to grab it

// A rectangle measured with y up against a reference height (the primary screen's), and back.
// The same flip both ways: applying it twice gives the rectangle back.
QRectF toYDown(const QRectF& yUpRect, double referenceHeight);
QRectF toYUp(const QRectF& yDownRect, double referenceHeight);

// Where the status item is on the screen. The tray's own geometry when it gives one (an embedded tray
// does, a D-Bus host gives an empty rectangle); else the pointer where the click happened (a point);
// else the top-right corner of the screen, placed so that a window of the default width lies flush
// with the corner instead of hanging half off the screen.
QRectF statusItemAnchor(const std::optional<QRectF>& trayGeometry, const std::optional<QPointF>& pointerAtClick,
                        const QRectF& screen);

// The frame of a window of `size` hung under the anchor, centred on it (no rounding). A height of 0 is
// placed as if it were the default height, which leaves a gap of that height under the anchor.
QRectF attachedFrame(const QRectF& anchor, const QSizeF& size);
// The attached frame moved sideways just enough to lie within `screen` (a tray at the far end of a
// panel would otherwise push part of the note off the screen). Nothing moves when it fits.
QRectF attachedFrameOnScreen(const QRectF& anchor, const QSizeF& size, const QRectF& screen);
// `frame` moved sideways just enough to lie within `screen`; kept as it is when it fits, when it is
// wider than the screen or when there is no screen.
QRectF movedSidewaysOnto(const QRectF& frame, const QRectF& screen);
// The screen that holds the centre of `anchor`; an empty rectangle when none does.
QRectF screenHolding(const QRectF& anchor, const QList<QRectF>& screens);
// Where, across a window at `frame`, the arrow's tip must stand to point at `anchor`.
double arrowTipX(const QRectF& anchor, const QRectF& frame);

// While the user drags an edge: the window stays centred on `centerX` (half the width rounded down)
// and keeps the top edge of `current`; the requested size is taken as it is.
QRectF liveResizeFrame(const QRectF& requested, const QRectF& current, double centerX);
// The requested size held to the limits the user may resize within.
QSizeF clampedToResizeLimits(const QSizeF& size);

// The current frame given another height with its top edge kept (collapsing and expanding).
QRectF withHeightKeepingTop(const QRectF& current, double height);
// A frame of `size` centred on `centerX` (exactly) with the top edge of `current`.
QRectF frameFor(const QSizeF& size, double centerX, const QRectF& current);

// What a click on the window's background does: only a double click on a detached window acts.
enum class BackgroundClick { Ignored, Collapse, Expand };
BackgroundClick backgroundClick(int clickCount, bool attached, bool collapsed);

// The content view's stack: the arrow strip on top (10 high while attached, 0 detached), the note
// filling the rest.
double arrowStripHeight(bool attached);
QRectF arrowStripRect(const QSizeF& contentSize, bool attached);
QRectF noteViewRect(const QSizeF& contentSize, bool attached);
// The arrow's corners in the strip's own coordinates (y down): base left, tip, base right. The tip is
// at the strip's top edge over the middle (width halved, truncated), the base on its bottom edge.
std::array<QPointF, 3> arrowTriangle(const QSizeF& stripSize);
// The same triangle with its tip at `tipX`, kept far enough inside the strip for its whole base to
// stand on the note's straight top edge, a corner's width clear of the rounded corners: a base
// running into a corner (a tray at the screen's edge) would cut that corner off.
std::array<QPointF, 3> arrowTriangle(const QSizeF& stripSize, double tipX);

// The stored "WindowOrigin" text: "{x, y}", numbers in their shortest exact form.
QString stringFromPoint(const QPointF& point);
// Read back leniently: the first two numbers found, each 0 when missing; text that is no point at all
// gives the zero point.
QPointF pointFromString(const QString& text);

// A restored frame the user could not reach is moved fully onto a screen. A frame is reachable when its
// top-left corner is on a screen and at least a 50 x 50 area of it (all of it, if smaller) shows on
// one screen; otherwise it is moved inside the screen nearest to its top-left corner. No screens: the
// frame is kept.
QRectF keptOnScreens(const QRectF& frame, const QList<QRectF>& screens);

}  // namespace WindowGeometry
}  // namespace quillet
