#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace quillet {

// One running instance per user. The first instance holds a lock file (flock) and owns a
// well-known name on the session bus; a later start finds the lock taken, asks the owner over the
// bus to come forward ("Activate") and steps aside. Without a bus the lock alone decides: a later
// start cannot hand over, and so only says that Quillet already runs.
class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.quilletapp.Quillet")
 public:
  static constexpr const char* kServiceName = "com.quilletapp.Quillet";
  static constexpr const char* kObjectPath = "/com/quilletapp/Quillet";
  static constexpr const char* kInterface = "com.quilletapp.Quillet";

  enum class Role {
    First,           // this process owns the name and serves hand-overs
    HandedOver,      // another instance runs and has been told; this one should end
    NoBus,           // no session bus: this process holds the lock and runs on alone
    AlreadyRunning,  // another instance holds the lock but cannot be told; this one should end
  };

  // `lockFile` empty: lockFilePath() with no fallback folder.
  explicit SingleInstance(const QString& serviceName = QString::fromLatin1(kServiceName),
                          const QDBusConnection& bus = QDBusConnection::sessionBus(), const QString& lockFile = {});
  ~SingleInstance() override;

  // "<service name>.lock" in $XDG_RUNTIME_DIR, or in `fallbackFolder` when that is unset.
  static QString lockFilePath(const QString& fallbackFolder, const QString& serviceName = QString::fromLatin1(kServiceName));

  Role claim();
  // Whether an instance holds `lockFile` now, asked without the bus and without taking it for
  // longer than the asking: a later start learns so before it builds anything for the screen.
  static bool isHeldElsewhere(const QString& lockFile);
  // Run (on the main thread) when a later start hands over to this instance.
  void setActivationHandler(std::function<void()> handler) { activationHandler_ = std::move(handler); }

 public Q_SLOTS:
  // Called over the bus by a later start.
  void Activate();

 private:
  enum class Lock { Held, TakenElsewhere, Unavailable };
  Lock takeLock();
  Role handOver();

  QString serviceName_;
  QDBusConnection bus_;
  QString lockFile_;
  int lockFd_ = -1;
  bool owner_ = false;
  std::function<void()> activationHandler_;
};

}  // namespace quillet
