#include "notewindow/WindowGeometry.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quillet::WindowGeometry {

// With a reference height of 1000, a rectangle at y 200, 100 high, lands at 700; the same flip of
// 700 gives 200 again.
QRectF toYDown(const QRectF& yUpRect, double referenceHeight) {
  return QRectF(yUpRect.x(), referenceHeight - (yUpRect.y() + yUpRect.height()), yUpRect.width(), yUpRect.height());
}

QRectF toYUp(const QRectF& yDownRect, double referenceHeight) { return toYDown(yDownRect, referenceHeight); }

QRectF statusItemAnchor(const std::optional<QRectF>& trayGeometry, const std::optional<QPointF>& pointerAtClick,
                        const QRectF& screen) {
  if (trayGeometry && trayGeometry->isValid() && !trayGeometry->isEmpty()) return *trayGeometry;
  if (pointerAtClick) return QRectF(*pointerAtClick, QSizeF(0, 0));
  // attachedFrame centres on the anchor, so half the default width is kept free: on a screen
  // ending at 1000 the anchor is 875 and a window 250 wide ends at 1000.
  return QRectF(screen.right() - kDefaultSide * 0.5, screen.top(), 0, 0);
}

QRectF attachedFrame(const QRectF& anchor, const QSizeF& size) {
  const double x = anchor.center().x() - size.width() * 0.5;
  const double top = anchor.bottom() + (size.height() == 0 ? kDefaultSide : 0.0);
  return QRectF(x, top, size.width(), size.height());
}

QRectF attachedFrameOnScreen(const QRectF& anchor, const QSizeF& size, const QRectF& screen) {
  return movedSidewaysOnto(attachedFrame(anchor, size), screen);
}

QRectF movedSidewaysOnto(const QRectF& frame, const QRectF& screen) {
  QRectF moved = frame;
  // A frame at least as wide as the screen is left alone, so the two moves below cannot undo each
  // other.
  if (screen.isEmpty() || moved.width() >= screen.width()) return moved;
  if (moved.right() > screen.right()) moved.moveRight(screen.right());
  if (moved.left() < screen.left()) moved.moveLeft(screen.left());
  return moved;
}

QRectF screenHolding(const QRectF& anchor, const QList<QRectF>& screens) {
  for (const QRectF& screen : screens) {
    // QRectF counts its edges as inside, so a centre on the border of two screens goes to the one
    // listed first.
    if (screen.contains(anchor.center())) return screen;
  }
  return QRectF();
}

// An anchor centred on 950 wants a window 250 wide at 825; a screen ending at 1000 moves it to
// 750, and the tip then stands at 200 instead of 125.
double arrowTipX(const QRectF& anchor, const QRectF& frame) { return anchor.center().x() - frame.left(); }

// A width of 251 around 500 starts at 375 here, at 374.5 in frameFor. The size limits are not
// applied; that is clampedToResizeLimits.
QRectF liveResizeFrame(const QRectF& requested, const QRectF& current, double centerX) {
  return QRectF(centerX - std::floor(requested.width() * 0.5), current.top(), requested.width(), requested.height());
}

QSizeF clampedToResizeLimits(const QSizeF& size) {
  return QSizeF(std::clamp(size.width(), kMinimumSide, kMaximumSide),
                std::clamp(size.height(), kMinimumSide, kMaximumSide));
}

QRectF withHeightKeepingTop(const QRectF& current, double height) {
  return QRectF(current.x(), current.top(), current.width(), height);
}

QRectF frameFor(const QSizeF& size, double centerX, const QRectF& current) {
  return QRectF(centerX - size.width() * 0.5, current.top(), size.width(), size.height());
}

BackgroundClick backgroundClick(int clickCount, bool attached, bool collapsed) {
  // Exactly two: a third click in a row does not toggle the window again.
  if (clickCount != 2 || attached) return BackgroundClick::Ignored;
  return collapsed ? BackgroundClick::Expand : BackgroundClick::Collapse;
}

double arrowStripHeight(bool attached) { return attached ? kArrowStripHeight : 0.0; }

// Held to the content's height so that noteViewRect never gets a negative one: attached content 6
// high gives a strip of 6 and a note of 0.
QRectF arrowStripRect(const QSizeF& contentSize, bool attached) {
  return QRectF(0, 0, contentSize.width(), std::min(arrowStripHeight(attached), contentSize.height()));
}

QRectF noteViewRect(const QSizeF& contentSize, bool attached) {
  const double arrow = arrowStripRect(contentSize, attached).height();
  return QRectF(0, arrow, contentSize.width(), contentSize.height() - arrow);
}

std::array<QPointF, 3> arrowTriangle(const QSizeF& stripSize) {
  return arrowTriangle(stripSize, std::trunc(stripSize.width() * 0.5));
}

std::array<QPointF, 3> arrowTriangle(const QSizeF& stripSize, double tipX) {
  const double lowest = kArrowHalfBase + 2 * kNoteCornerRadius;
  const double highest = std::max(lowest, stripSize.width() - lowest);
  const double tip = std::trunc(std::clamp(tipX, lowest, highest));
  const double base = stripSize.height();
  return {QPointF(tip - kArrowHalfBase, base), QPointF(tip, 0), QPointF(tip + kArrowHalfBase, base)};
}

namespace {

QString number(double v) {
  if (v == 0) v = 0;  // no "-0"
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString stringFromPoint(const QPointF& point) {
  return QStringLiteral("{%1, %2}").arg(number(point.x()), number(point.y()));
}

QPointF pointFromString(const QString& text) {
  // Exponents are accepted because the 'g' format used for writing may produce them.
  static const QRegularExpression numberPattern(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
  double coordinates[2] = {0, 0};
  auto it = numberPattern.globalMatch(text);
  for (double& c : coordinates) {
    if (!it.hasNext()) break;
    bool ok = false;
    const double v = it.next().captured(0).toDouble(&ok);
    // A number too large for a double counts as 0 but still takes its place: "{1e999, 5}" gives
    // (0, 5).
    c = ok && std::isfinite(v) ? v : 0.0;
  }
  return QPointF(coordinates[0], coordinates[1]);
}

namespace {

// Zero on an axis where the point lies within the screen, so a point inside has distance 0.
double distanceTo(const QRectF& screen, const QPointF& p) {
  const double dx = std::max({screen.left() - p.x(), 0.0, p.x() - screen.right()});
  const double dy = std::max({screen.top() - p.y(), 0.0, p.y() - screen.bottom()});
  return std::hypot(dx, dy);
}

bool showsEnoughOn(const QRectF& frame, const QRectF& screen) {
  if (!screen.contains(frame.topLeft())) return false;
  const QRectF visible = frame.intersected(screen);
  // A frame lower than the minimum must show its whole height.
  return visible.width() >= std::min(frame.width(), kMinimumVisible) &&
         visible.height() >= std::min(frame.height(), kMinimumVisible);
}

double clampedStart(double start, double length, double lowest, double highest) {
  // A frame that does not fit starts at the screen's low edge; this also keeps the bounds below in
  // order. On a screen from 0 to 1000, a start of 900 with length 250 becomes 750.
  if (length >= highest - lowest) return lowest;
  return std::clamp(start, lowest, highest - length);
}

}  // namespace

QRectF keptOnScreens(const QRectF& frame, const QList<QRectF>& screens) {
  if (screens.isEmpty()) return frame;
  for (const QRectF& screen : screens) {
    if (showsEnoughOn(frame, screen)) return frame;
  }
  const QRectF* nearest = &screens.first();
  double best = std::numeric_limits<double>::infinity();
  for (const QRectF& screen : screens) {
    const double d = distanceTo(screen, frame.topLeft());
    // Strictly less, so the earlier of two equally near screens wins.
    if (d < best) {
      best = d;
      nearest = &screen;
    }
  }
  return QRectF(clampedStart(frame.x(), frame.width(), nearest->left(), nearest->right()),
                clampedStart(frame.y(), frame.height(), nearest->top(), nearest->bottom()), frame.width(),
                frame.height());
}

}  // namespace quillet::WindowGeometry
