#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <memory>
#include <optional>

#include "platform/workspace/FrontmostAppSource.h"

namespace quillet {

class ApplicationRegistry;
class X11Connection;

// Follows the window manager's _NET_ACTIVE_WINDOW on the root window.
class X11FrontmostAppSource : public FrontmostAppSource {
 public:
  // `ownPid`: windows of this process are never reported.
  X11FrontmostAppSource(std::shared_ptr<X11Connection> connection, const ApplicationRegistry& registry,
                        qint64 ownPid);
  ~X11FrontmostAppSource() override;

  // The application of the active window now, or nothing for no window, our own, or no id.
  std::optional<RunningApplication> activeApplication();

 private:
  // Resolving a window reads every desktop file; windows of one program resolve alike, so the
  // answers are kept for a while (a program installed meanwhile is seen when they expire).
  QString resolve(const struct WindowIdentity& identity);
  static constexpr qint64 kResolutionLifetimeMs = 30000;

  std::shared_ptr<X11Connection> connection_;
  const ApplicationRegistry& registry_;
  QHash<QString, QString> resolved_;
  QElapsedTimer resolvedAge_;
  qint64 ownPid_;
  int handler_ = 0;
};

}  // namespace quillet
