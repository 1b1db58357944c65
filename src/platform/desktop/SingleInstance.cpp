#include "platform/desktop/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "platform/log/Logger.h"

namespace quillet {

SingleInstance::SingleInstance(const QString& serviceName, const QDBusConnection& bus)
    : serviceName_(serviceName), bus_(bus) {}

SingleInstance::~SingleInstance() {
  if (!owner_) return;
  bus_.unregisterObject(QLatin1String(kObjectPath));
  bus_.unregisterService(serviceName_);
}

SingleInstance::Role SingleInstance::claim() {
  if (!bus_.isConnected() || !bus_.interface()) {
    QLOG_ERROR("no session bus: cannot make sure that only one Quillet runs; running on");
    return Role::NoBus;
  }
  // The object is in place before the name is taken, so a hand-over never finds the name without it.
  if (!bus_.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAllSlots)) {
    QLOG_ERROR("cannot export the hand-over object on the session bus: {}", bus_.lastError().message());
  }
  const auto reply = bus_.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                                       QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    owner_ = true;
    return Role::First;
  }
  bus_.unregisterObject(QLatin1String(kObjectPath));
  if (!reply.isValid()) {
    QLOG_ERROR("cannot ask the session bus for the name {}: {}", serviceName_, reply.error().message());
    return Role::NoBus;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, QLatin1String(kObjectPath),
                                                     QLatin1String(kInterface), QStringLiteral("Activate"));
  // Waiting with the event loop running lets an owner in this very process answer too.
  const QDBusMessage answer = bus_.call(call, QDBus::BlockWithGui, 5000);
  if (answer.type() == QDBusMessage::ErrorMessage) {
    QLOG_ERROR("Quillet already runs, but did not answer the hand-over: {}", answer.errorMessage());
  } else {
    QLOG_INFO("Quillet already runs; handed over to it");
  }
  return Role::HandedOver;
}

void SingleInstance::Activate() {
  QLOG_INFO("a second start handed over to this instance");
  if (activationHandler_) activationHandler_();
}

}  // namespace quillet
