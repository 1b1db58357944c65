#pragma once

#include <QString>
#include <QtGlobal>

namespace quillet {

// The application that owns the front window, as the window system describes it.
struct RunningApplication {
  QString bundleIdentifier;  // its desktop-file id; empty when none could be made safe
  qint64 processIdentifier = 0;
  quint32 windowID = 0;  // the front window's X window id
  QString windowTitle;

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

}  // namespace quillet
