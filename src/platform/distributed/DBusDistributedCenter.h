#pragma once

#include <QDBusConnection>
#include <memory>

#include "platform/distributed/DistributedCenter.h"

namespace quillet {

class DistributedSignalReceiver;

// Distributed notifications as a D-Bus signal on the session bus: the fixed path and interface,
// member "Posted", the notification name as its one string argument.
class DBusDistributedCenter : public DistributedCenter {
 public:
  explicit DBusDistributedCenter(QDBusConnection connection = QDBusConnection::sessionBus());
  ~DBusDistributedCenter() override;

  void post(const QString& name) override;

  bool isConnected() const { return connection_.isConnected(); }

 private:
  friend class DistributedSignalReceiver;
  void startReceiving() override;

  QDBusConnection connection_;
  std::unique_ptr<DistributedSignalReceiver> receiver_;
  bool subscribed_ = false;
  bool warnedNoBus_ = false;
};

}  // namespace quillet
