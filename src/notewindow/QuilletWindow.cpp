#include "notewindow/QuilletWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>

#include "notewindow/PopoverArrowView.h"
#include "notewindow/QuilletWindowContentView.h"
#include "notewindow/WindowGeometry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"

namespace quillet {

namespace {
constexpr int kHandleWidth = 6;
}

// A thin strip along an edge the user drags to resize the window.
class QuilletWindow::ResizeHandle : public QWidget {
 public:
  ResizeHandle(QuilletWindow* window, ResizeEdge edge) : QWidget(window), window_(window), edge_(edge) {
    switch (edge) {
      case ResizeEdge::Left:
      case ResizeEdge::Right: setCursor(Qt::SizeHorCursor); break;
      case ResizeEdge::Bottom: setCursor(Qt::SizeVerCursor); break;
      case ResizeEdge::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
      case ResizeEdge::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    }
  }
  ResizeEdge edge() const { return edge_; }

 protected:
  // Qt mouse events count as accepted unless ignored, so a press on the strip does not reach the
  // window, where it would start a background drag.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    start_ = event->globalPosition();
    window_->beginLiveResize();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The distance is measured from the press, not from the previous move; liveResizeTo adds it to
    // the frame saved at the start, so clamping one step does not distort the next.
    if (start_) window_->liveResizeTo(edge_, event->globalPosition() - *start_);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (!start_) return;
    start_.reset();
    window_->endLiveResize();
  }

 private:
  QuilletWindow* window_;
  ResizeEdge edge_;
  std::optional<QPointF> start_;
};

QuilletWindow::QuilletWindow() : QuilletWindow(Collaborators{}) {}

QuilletWindow::QuilletWindow(Collaborators c)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      preferences_(c.preferences ? *c.preferences : PreferencesManager::shared()),
      defaults_(c.defaults ? *c.defaults : preferences_.defaults()),
      statusItemFrame_(c.statusItemFrame ? std::move(c.statusItemFrame)
                                         : [] { return QRectF(); }),
      screens_(c.screens ? std::move(c.screens) : desktopScreens) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setWindowTitle(QStringLiteral("Quillet"));
  for (ResizeEdge edge : {ResizeEdge::Left, ResizeEdge::Right, ResizeEdge::Bottom, ResizeEdge::BottomLeft,
                          ResizeEdge::BottomRight}) {
    handles_.push_back(new ResizeHandle(this, edge));
  }
  setBaseFrame(QRectF(QPointF(0, 0), preferences_.windowSize()));
}

QuilletWindow::~QuilletWindow() = default;

QList<QRectF> QuilletWindow::desktopScreens() {
  QList<QRectF> screens;
  // This is the full geometry rather than availableGeometry, so areas taken by panels or docks
  // count as part of the screen.
  for (QScreen* screen : QGuiApplication::screens()) screens << QRectF(screen->geometry());
  return screens;
}

QRectF QuilletWindow::statusItemScreen(const QRectF& anchor) const {
  return WindowGeometry::screenHolding(anchor, screens_());
}

// The tip depends on the window's frame as well as the anchor, so call this after the frame has
// been set, and again whenever it changes.
void QuilletWindow::aimArrow(const QRectF& anchor) {
  if (QuilletWindowContentView* content = noteContentView()) {
    content->popOverArrowView()->setTipX(WindowGeometry::arrowTipX(anchor, frame()));
  }
}

void QuilletWindow::setContentView(QWidget* view) {
  // deleteLater lets a view be replaced from inside one of its own event handlers. Passing the
  // current view again keeps it, and null leaves the window without content.
  if (contentView_ && contentView_ != view) contentView_->deleteLater();
  contentView_ = view;
  if (view) {
    view->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    view->show();
  }
  layoutChildren();
}

QuilletWindowContentView* QuilletWindow::noteContentView() const {
  // Gives null for no content and also for a view of another class; callers then skip their work
  // on the arrow and constraints.
  return qobject_cast<QuilletWindowContentView*>(contentView_);
}

void QuilletWindow::layoutChildren() {
  if (contentView_) contentView_->setGeometry(rect());
  // The side strips stop short of the corners so that each corner has its own handle, and the top
  // edge has none. At 300 by 400 the left strip is 6 by 394, the bottom one starts at x 6 and is
  // 288 wide, and the corners are 6 by 6.
  const int w = width(), h = height(), k = kHandleWidth;
  for (ResizeHandle* handle : handles_) {
    switch (handle->edge()) {
      case ResizeEdge::Left: handle->setGeometry(0, 0, k, h - k); break;
      case ResizeEdge::Right: handle->setGeometry(w - k, 0, k, h - k); break;
      case ResizeEdge::Bottom: handle->setGeometry(k, h - k, w - 2 * k, k); break;
      case ResizeEdge::BottomLeft: handle->setGeometry(0, h - k, k, k); break;
      case ResizeEdge::BottomRight: handle->setGeometry(w - k, h - k, k, k); break;
    }
    // The content view covers the whole window, so a handle left beneath it would get no mouse
    // events.
    handle->raise();
  }
}

void QuilletWindow::setAttached(bool attached) {
  attached_ = attached;
  positionWindow();
}

void QuilletWindow::positionWindow() {
  QuilletWindowContentView* content = noteContentView();
  if (!content) return;
  if (attached_) {
    const QRectF anchor = statusItemFrame_();
    movableByBackground_ = false;
    const QRectF current = frame();
    // In the middle of a resize the window keeps its top, size and stored centre instead of
    // jumping to the item: with centre 500 and width 301 the left edge is 500 - 150 = 350.
    const QRectF placed = inLiveResize_
                              ? QRectF(centerX_ - std::floor(current.width() * 0.5), current.top(), current.width(),
                                       current.height())
                              : WindowGeometry::attachedFrameOnScreen(anchor, current.size(), statusItemScreen(anchor));
    setBaseFrame(placed);
    aimArrow(anchor);
    // Only a free window can be collapsed, so one that gets attached while collapsed is opened
    // again. The new height goes through setBaseFrame, which aims the arrow once more.
    if (isCollapsed_) expandToHeight(WindowGeometry::kExpandedHeight);
    // Vapel mode is for a free-standing window only: one hung under the status item is opaque.
    setWindowOpacity(1.0);
    content->popOverArrowView()->setVisible(true);
    content->popOverArrowView()->update();
    content->updateConstraints();
  } else {
    content->popOverArrowView()->setVisible(false);
    content->popOverArrowView()->update();
    content->update();
    content->updateConstraints();
    movableByBackground_ = true;
  }
}

void QuilletWindow::collapseToHeight(double height) {
  if (attached_) return;
  isCollapsed_ = true;
  QRectF next = WindowGeometry::withHeightKeepingTop(frame(), height);
  QLOG_DEBUG("collapsed; top edge at {}", next.top());
  if (inLiveResize_) next.moveLeft(centerX_ - std::floor(next.width() * 0.5));
  setBaseFrame(next);
}

void QuilletWindow::expandToHeight(double height) {
  // Unlike collapseToHeight, this has no check for attachment, since positionWindow relies on it
  // to open an attached window.
  isCollapsed_ = false;
  QRectF next = WindowGeometry::withHeightKeepingTop(frame(), height);
  QLOG_DEBUG("expanded; top edge at {}", next.top());
  if (inLiveResize_) next.moveLeft(centerX_ - std::floor(next.width() * 0.5));
  setBaseFrame(next);
}

void QuilletWindow::goVapel(bool on) {
  setWindowOpacity(on ? vapelModeAlpha() : 1.0);
  if (contentView_) contentView_->update();
}

QRectF QuilletWindow::frameFor(const QSizeF& size) const { return WindowGeometry::frameFor(size, centerX_, frame()); }

void QuilletWindow::setOpcaity(double alpha, int durationMs, std::function<void()> completion) {
  // With no start value set, the fade begins at whatever opacity the window has when it starts.
  // The animation deletes itself when it stops.
  auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
  animation->setDuration(durationMs);
  animation->setEndValue(alpha);
  connect(animation, &QPropertyAnimation::finished, this, [completion = std::move(completion)] {
    if (completion) completion();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuilletWindow::setFrame(const QRectF& requested, bool) {
  // Outside a live resize the request is taken as it stands, which is how background dragging
  // moves the window.
  if (!inLiveResize_) {
    setBaseFrame(requested);
    return;
  }
  if (!attached_) {
    setBaseFrame(WindowGeometry::liveResizeFrame(requested, frame(), centerX_));
    return;
  }
  // An attached window stays centred under the status item. Grown about that centre near the
  // screen's edge it would reach past it, taking the settings button out of reach: it gives way
  // sideways instead, and comes back under the item as it narrows.
  const QRectF anchor = statusItemFrame_();
  setBaseFrame(WindowGeometry::movedSidewaysOnto(WindowGeometry::liveResizeFrame(requested, frame(), anchor.center().x()),
                                                 statusItemScreen(anchor)));
}

void QuilletWindow::setBaseFrame(const QRectF& next) {
  // Both comparisons need the old frame, so they come before the assignment. The assignment in
  // turn comes before setGeometry, which can deliver moveEvent and resizeEvent at once; these
  // compare against frame_ and would mistake our own change for the window manager's.
  const bool moved = next.topLeft() != frame_.topLeft();
  const bool resized = next.size() != frame_.size();
  frame_ = next;
  setGeometry(next.toRect());
  if (moved) windowDidMove();
  if (resized) {
    // The content view gets its new geometry first, so that windowDidResize updates constraints
    // for the new size.
    layoutChildren();
    windowDidResize();
  }
}

void QuilletWindow::beginLiveResize() {
  // The centre is recorded before the first step changes the frame; positioning, collapsing and
  // expanding use it until the resize ends.
  windowWillStartLiveResize();
  inLiveResize_ = true;
  resizeStartFrame_ = frame();
}

void QuilletWindow::liveResizeTo(ResizeEdge edge, const QPointF& delta) {
  if (!inLiveResize_) return;
  QSizeF size = resizeStartFrame_.size();
  // Dragging a left edge outwards gives a negative x, hence the subtraction: from 300 wide, a
  // delta of -20 makes 320.
  if (edge == ResizeEdge::Left || edge == ResizeEdge::BottomLeft) size.rwidth() -= delta.x();
  if (edge == ResizeEdge::Right || edge == ResizeEdge::BottomRight) size.rwidth() += delta.x();
  if (edge != ResizeEdge::Left && edge != ResizeEdge::Right) size.rheight() += delta.y();
  setFrame(QRectF(resizeStartFrame_.topLeft(), WindowGeometry::clampedToResizeLimits(size)));
}

void QuilletWindow::endLiveResize() { inLiveResize_ = false; }

void QuilletWindow::mouseDown(int clickCount) {
  switch (WindowGeometry::backgroundClick(clickCount, attached_, isCollapsed_)) {
    case WindowGeometry::BackgroundClick::Collapse: collapseToHeight(WindowGeometry::kCollapsedHeight); break;
    case WindowGeometry::BackgroundClick::Expand: expandToHeight(WindowGeometry::kExpandedHeight); break;
    case WindowGeometry::BackgroundClick::Ignored: break;
  }
}

void QuilletWindow::windowWillStartLiveResize() { centerX_ = frame().center().x(); }

void QuilletWindow::windowDidResize() {
  QuilletWindowContentView* content = noteContentView();
  if (!content) return;
  // A free window's arrow is hidden, so only an attached one needs aiming.
  if (attached_) aimArrow(statusItemFrame_());
  content->popOverArrowView()->update();
  content->updateNoteViewConstraints();
}

void QuilletWindow::windowDidMove() {
  const QPointF origin = frame().topLeft();
  // Both setBaseFrame and moveEvent lead here; an origin that is already stored is not written to
  // the defaults again.
  if (storedOrigin_ == origin) return;
  storedOrigin_ = origin;
  defaults_.setString(QLatin1String(DefaultsKeys::WindowOrigin), WindowGeometry::stringFromPoint(origin));
}

void QuilletWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && movableByBackground_) {
    // Remembers where in the window the pointer took hold. Pressed at (520, 310) with the frame at
    // (500, 300), the offset is (20, 10), and moving the pointer to (540, 330) puts the frame at
    // (520, 320).
    dragOffset_ = event->globalPosition() - frame().topLeft();
  }
}

void QuilletWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Mouse tracking is on, so moves arrive with no button held as well; these must not move the
  // window.
  if (!dragOffset_ || !(event->buttons() & Qt::LeftButton)) return;
  setFrame(QRectF(event->globalPosition() - *dragOffset_, frame().size()));
}

void QuilletWindow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  dragOffset_.reset();
}

void QuilletWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  // Qt sends the second press as a double click, so any drag is dropped first and a slight
  // movement afterwards does not shift the window.
  dragOffset_.reset();
  if (event->button() == Qt::LeftButton) mouseDown(2);
}

void QuilletWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager may have placed the window itself.
  if (pos() != frame_.topLeft().toPoint()) {
    frame_.moveTopLeft(QPointF(pos()));
    windowDidMove();
  }
}

void QuilletWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size that differs from the rounded frame is adopted, so later calculations start from what
  // is on the screen.
  if (size() != frame_.size().toSize()) frame_.setSize(QSizeF(size()));
  layoutChildren();
}

}  // namespace quillet
