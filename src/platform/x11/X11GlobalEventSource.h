#pragma once

#include <QPoint>
#include <functional>
#include <memory>

#include "platform/events/ClickCounter.h"
#include "platform/events/GlobalEventSource.h"

namespace quillet {

class LocalEventMonitor;
class X11Connection;

// Global monitors from XInput2 raw button and key events on the root window (no grab is taken),
// local monitors from the application's own event stream. A raw click over one of our own
// windows is left to the local monitors. Global mouse movement is not watched: nothing needs it.
class X11GlobalEventSource : public GlobalEventSource {
 public:
  using OwnWindowTest = std::function<bool(QPoint globalPosition)>;

  // `connection` null: local monitors only. `isOwnWindowAt` empty: the application's top-level
  // widgets decide.
  explicit X11GlobalEventSource(std::shared_ptr<X11Connection> connection, OwnWindowTest isOwnWindowAt = {});
  ~X11GlobalEventSource() override;

 protected:
  void monitorsChanged() override;

 private:
  void handleRawEvent(int eventType, int detail);
  void select(bool buttons, bool keys);

  std::shared_ptr<X11Connection> connection_;
  OwnWindowTest isOwnWindowAt_;
  std::unique_ptr<LocalEventMonitor> local_;
  ClickCounter clicks_;
  int handler_ = 0;
  int xinputOpcode_ = -1;
  bool selectedButtons_ = false;
  bool selectedKeys_ = false;
};

}  // namespace quillet
