#pragma once

#include <QPoint>
#include <QtGlobal>

namespace quillet {

// Numbers the presses of one click sequence: a press close enough in time and place to the one
// before continues the sequence (2 = double click, 3 = triple click, ...), any other starts anew.
class ClickCounter {
 public:
  // Defaults are the desktop's double-click interval and drag distance when an application runs.
  ClickCounter();
  ClickCounter(int intervalMs, int distance) : intervalMs_(intervalMs), distance_(distance) {}

  int press(qint64 timeMs, QPoint position, int button);
  void reset() { count_ = 0; }

 private:
  int intervalMs_;
  int distance_;
  int count_ = 0;
  qint64 lastTime_ = 0;
  QPoint lastPosition_;
  int lastButton_ = 0;
};

}  // namespace quillet
