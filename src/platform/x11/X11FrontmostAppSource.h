#pragma once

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

  std::shared_ptr<X11Connection> connection_;
  const ApplicationRegistry& registry_;
  qint64 ownPid_;
  int handler_ = 0;
};

}  // namespace quillet
