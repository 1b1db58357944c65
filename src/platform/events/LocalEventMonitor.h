#pragma once

#include <QObject>
#include <functional>

#include "platform/events/ClickCounter.h"
#include "platform/events/InputEvent.h"

namespace quillet {

// Watches the mouse and key events that reach this application's own windows, through an
// application-wide event filter that lets every event through unchanged.
class LocalEventMonitor : public QObject {
 public:
  using Handler = std::function<void(const InputEvent&)>;

  explicit LocalEventMonitor(Handler handler);
  ~LocalEventMonitor() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler handler_;
  ClickCounter clicks_;
};

}  // namespace quillet
