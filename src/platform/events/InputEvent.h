#pragma once

#include <QPoint>
#include <QtGlobal>

namespace quillet {

// One mouse or key event seen by an event monitor; the object of the tracker's notifications.
struct InputEvent {
  enum class Type { LeftMouseDown, MouseMoved, KeyDown };

  Type type = Type::LeftMouseDown;
  QPoint location;     // global screen position, when the event has one
  int clickCount = 0;  // 1 for a single click, 2 for a double click, ...; 0 for other events
  int keyCode = 0;     // the hardware key code of a key event
};

// The event-mask bits that select what a monitor watches.
namespace EventMask {
constexpr quint64 LeftMouseDown = 0x2;
constexpr quint64 MouseMoved = 0x20;
constexpr quint64 KeyDown = 0x400;
}  // namespace EventMask

}  // namespace quillet
