#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace quillet {

// One running instance per user. The first instance owns a well-known name on the session bus; a
// later start finds it taken, asks the owner to come forward ("Activate") and steps aside.
class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.quilletapp.Quillet")
 public:
  static constexpr const char* kServiceName = "com.quilletapp.Quillet";
  static constexpr const char* kObjectPath = "/com/quilletapp/Quillet";
  static constexpr const char* kInterface = "com.quilletapp.Quillet";

  enum class Role {
    First,       // this process owns the name and serves hand-overs
    HandedOver,  // another instance runs and has been told; this one should end
    NoBus,       // no session bus: cannot tell, so this process runs on alone
  };

  explicit SingleInstance(const QString& serviceName = QString::fromLatin1(kServiceName),
                          const QDBusConnection& bus = QDBusConnection::sessionBus());
  ~SingleInstance() override;

  Role claim();
  // Run (on the main thread) when a later start hands over to this instance.
  void setActivationHandler(std::function<void()> handler) { activationHandler_ = std::move(handler); }

 public Q_SLOTS:
  // Called over the bus by a later start.
  void Activate();

 private:
  QString serviceName_;
  QDBusConnection bus_;
  bool owner_ = false;
  std::function<void()> activationHandler_;
};

}  // namespace quillet
