#pragma once

#include <QString>

namespace quillet {

class ApplicationRegistry;

// What a window says about the program behind it. Other programs write these properties,
// so none of them is trusted.
struct WindowIdentity {
  QString gtkApplicationID;  // _GTK_APPLICATION_ID
  QString wmInstance;        // WM_CLASS instance
  QString wmClass;           // WM_CLASS class
  QString executable;        // basename of /proc/<pid>/exe
};

namespace ApplicationIdentity {

// The longest application id we accept: it becomes part of file names.
constexpr int kMaxLength = 200;

// The desktop-file id of the window's application: GTK's application id when a desktop file
// has it, else the desktop file naming the window class (StartupWMClass), else a desktop id
// equal to the class or instance, else the desktop file launching the same program, else the
// class itself. Always a safe id (see safeID), empty when none can be made.
QString resolve(const WindowIdentity& window, const ApplicationRegistry& registry);

// Maps an id to letters, digits, ".", "_" and "-" (others become "_"), without leading dots;
// empty when nothing is left or the id is longer than kMaxLength.
QString safeID(const QString& id);
// Whether `id` is already safe, unchanged by safeID.
bool isSafeID(const QString& id);

}  // namespace ApplicationIdentity
}  // namespace quillet
