/*
 * Numbers the presses of a click sequence by comparing each press with the one before it, not with
 * the first.
 */
#include "platform/events/ClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace quillet {

ClickCounter::ClickCounter() : intervalMs_(400), distance_(10) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    intervalMs_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    distance_ = QGuiApplication::styleHints()->startDragDistance();
  }
}

int ClickCounter::press(qint64 timeMs, QPoint position, int button) {
  // With an interval of 400, presses at 0, 300 and 650 on one spot count 1, 2, 3; a time that runs
  // backwards starts again at 1.
  const bool continues = count_ > 0 && button == lastButton_ && timeMs >= lastTime_ &&
                         timeMs - lastTime_ <= intervalMs_ &&
                         (position - lastPosition_).manhattanLength() <= distance_;
  count_ = continues ? count_ + 1 : 1;
  lastTime_ = timeMs;
  lastPosition_ = position;
  lastButton_ = button;
  return count_;
}

}  // namespace quillet
