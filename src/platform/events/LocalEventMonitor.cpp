#include "platform/events/LocalEventMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quillet {

LocalEventMonitor::LocalEventMonitor(Handler handler) : handler_(std::move(handler)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

LocalEventMonitor::~LocalEventMonitor() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool LocalEventMonitor::eventFilter(QObject* watched, QEvent* event) {
  // Qt hands one input event to the window and then to each widget it propagates through;
  // only the window's copy counts, so each event is seen once.
  if (!watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      InputEvent e{InputEvent::Type::LeftMouseDown, mouse->globalPosition().toPoint(), 0, 0};
      e.clickCount = clicks_.press(qint64(mouse->timestamp()), e.location, 1);
      handler_(e);
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      handler_(InputEvent{InputEvent::Type::MouseMoved, mouse->globalPosition().toPoint(), 0, 0});
      break;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      handler_(InputEvent{InputEvent::Type::KeyDown, {}, 0, int(key->nativeScanCode())});
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace quillet
