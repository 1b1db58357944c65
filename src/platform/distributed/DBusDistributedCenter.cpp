#include "platform/distributed/DBusDistributedCenter.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>

#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"

namespace quillet {

// QtDBus delivers signals to slots only, so a small QObject stands between the bus and the center.
class DistributedSignalReceiver : public QObject {
  Q_OBJECT
 public:
  explicit DistributedSignalReceiver(DBusDistributedCenter& center) : center_(center) {}

 public Q_SLOTS:
  void posted(const QString& name) { center_.deliver(name); }

 private:
  DBusDistributedCenter& center_;
};

DistributedCenter& DistributedCenter::shared() {
  return Shared<DistributedCenter>::get([] { return new DBusDistributedCenter; });
}

DBusDistributedCenter::DBusDistributedCenter(QDBusConnection connection)
    : connection_(std::move(connection)), receiver_(std::make_unique<DistributedSignalReceiver>(*this)) {}

DBusDistributedCenter::~DBusDistributedCenter() {
  if (subscribed_) {
    connection_.disconnect(QString(), QString(), QLatin1String(kInterface), QLatin1String(kMember), receiver_.get(),
                           SLOT(posted(QString)));
  }
}

void DBusDistributedCenter::post(const QString& name) {
  if (!connection_.isConnected()) {
    if (!warnedNoBus_) {
      QLOG_ERROR("no D-Bus session bus ({}); distributed notifications are not sent", connection_.lastError().message());
      warnedNoBus_ = true;
    }
    QLOG_DEBUG("dropped distributed notification {}", name);
    return;
  }
  QDBusMessage signal =
      QDBusMessage::createSignal(QLatin1String(kObjectPath), QLatin1String(kInterface), QLatin1String(kMember));
  signal << name;
  if (!connection_.send(signal)) {
    QLOG_ERROR("could not send distributed notification {}: {}", name, connection_.lastError().message());
    return;
  }
  // send() only queues; one round trip on the same connection makes sure the signal has reached
  // the bus before we go on, which is what "delivered immediately" asks for.
  if (QDBusConnectionInterface* bus = connection_.interface()) bus->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

void DBusDistributedCenter::startReceiving() {
  if (!connection_.isConnected()) {
    QLOG_ERROR("no D-Bus session bus; distributed notifications are not received");
    return;
  }
  // Any sender and any path: like a distributed center without an object filter.
  subscribed_ = connection_.connect(QString(), QString(), QLatin1String(kInterface), QLatin1String(kMember),
                                    receiver_.get(), SLOT(posted(QString)));
  if (!subscribed_) QLOG_ERROR("could not subscribe to distributed notifications: {}", connection_.lastError().message());
}

}  // namespace quillet

#include "DBusDistributedCenter.moc"
