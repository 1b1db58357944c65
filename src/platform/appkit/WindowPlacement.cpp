#include "platform/appkit/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quillet {
namespace {

// `start` moved as little as needed for `length` to fit in [low, high); the low end wins when it
// cannot fit.
int clampedStart(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

QRect workAreaOfScreen(const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// A window that was never shown has no frame yet; the window manager will add the same frame as
// it did to the program's other decorated windows, so theirs is the best guess for its size.
QMargins expectedFrameMargins(const QWidget& window) {
  const auto marginsOf = [](const QWidget& w) {
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  };
  if (window.isVisible()) return marginsOf(window);
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible() || other->windowType() != Qt::Window) continue;
    if (other->windowFlags().testFlag(Qt::FramelessWindowHint)) continue;
    const QMargins margins = marginsOf(*other);
    if (margins.top() > 0) return margins;
  }
  return {};
}

}  // namespace

QRect WindowPlacement::centredFrame(QSize frame, const QRect& workArea) {
  const QPoint centred(workArea.left() + (workArea.width() - frame.width()) / 2,
                       workArea.top() + (workArea.height() - frame.height()) / 2);
  return QRect(QPoint(std::max(workArea.left(), centred.x()), std::max(workArea.top(), centred.y())), frame);
}

QPoint WindowPlacement::popoverOrigin(QSize size, const QRect& anchor, const QRect& window, const QRect& workArea) {
  const int rightLimit = std::min(window.left() + window.width(), workArea.left() + workArea.width());
  const int leftLimit = std::max(window.left(), workArea.left());
  const int x = clampedStart(anchor.left() + anchor.width(), size.width(), leftLimit, rightLimit);
  const int y = clampedStart(anchor.top() + (anchor.height() - size.height()) / 2, size.height(), workArea.top(),
                             workArea.top() + workArea.height());
  return {x, y};
}

QRect WindowPlacement::workAreaUnderPointer() { return workAreaOfScreen(QGuiApplication::screenAt(QCursor::pos())); }

QRect WindowPlacement::workAreaOf(const QWidget& window) {
  const QRect frame = window.window()->frameGeometry();
  const QScreen* best = nullptr;
  qint64 bestArea = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect common = screen->geometry().intersected(frame);
    const qint64 area = qint64(common.width()) * common.height();
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return workAreaOfScreen(best ? best : window.screen());
}

void WindowPlacement::placeNewWindow(QWidget& window) {
  // Moved once, by this or by its owner: its place is chosen already.
  if (window.isVisible() || window.testAttribute(Qt::WA_Moved)) return;
  // The size it will open with: what its layout asks for, unless it was given one.
  if (QLayout* layout = window.layout()) layout->activate();
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  const QMargins margins = expectedFrameMargins(window);
  const QSize frame = window.size().grownBy(margins);
  // A window never shown is moved by its frame's corner; the window manager keeps that corner.
  window.move(centredFrame(frame, workAreaUnderPointer()).topLeft());
}

void WindowPlacement::bringToFront(QWidget& window) {
  placeNewWindow(window);
  window.show();
  window.raise();
  window.activateWindow();
}

void WindowPlacement::placePopover(QWidget& popover, const QWidget& anchor) {
  const QRect anchorRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
  popover.move(popoverOrigin(popover.size(), anchorRect, anchor.window()->frameGeometry(), workAreaOf(anchor)));
}

}  // namespace quillet
