#include "platform/desktop/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/log/Logger.h"

namespace quillet {

namespace {

// How long a later start waits for the lock's holder to take its name on the bus.
constexpr int kNameWaitMs = 5000;

}  // namespace

SingleInstance::SingleInstance(const QString& serviceName, const QDBusConnection& bus, const QString& lockFile)
    : serviceName_(serviceName), bus_(bus), lockFile_(lockFile.isEmpty() ? lockFilePath(QString(), serviceName) : lockFile) {}

SingleInstance::~SingleInstance() {
  if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with the descriptor; the file stays for the next
  if (!owner_) return;
  bus_.unregisterObject(QLatin1String(kObjectPath));
  bus_.unregisterService(serviceName_);
}

QString SingleInstance::lockFilePath(const QString& fallbackFolder, const QString& serviceName) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = QDir::isAbsolutePath(runtime) ? runtime : fallbackFolder;
  if (folder.isEmpty()) return QString();
  return QDir::cleanPath(folder) + QLatin1Char('/') + serviceName + QStringLiteral(".lock");
}

SingleInstance::Lock SingleInstance::takeLock() {
  if (lockFile_.isEmpty()) {
    QLOG_ERROR("no folder for the single-instance lock; only the session bus keeps a second Quillet away");
    return Lock::Unavailable;
  }
  const int fd = ::open(QFile::encodeName(lockFile_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    QLOG_ERROR("cannot open the single-instance lock {}: {}", lockFile_, std::strerror(errno));
    return Lock::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return Lock::Held;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return Lock::TakenElsewhere;
  QLOG_ERROR("cannot lock {}: {}", lockFile_, std::strerror(error));
  return Lock::Unavailable;
}

bool SingleInstance::isHeldElsewhere(const QString& lockFile) {
  if (lockFile.isEmpty()) return false;
  const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;  // no instance has made it yet
  // A shared lock is refused only while a holder keeps its exclusive one.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

SingleInstance::Role SingleInstance::claim() {
  const Lock lock = takeLock();
  const bool hasBus = bus_.isConnected() && bus_.interface();
  if (lock == Lock::TakenElsewhere) {
    // The holder takes its name right after its lock; only then can it be asked to come forward.
    // A lock held only for a moment (a later start asking whether one runs) is free again soon.
    bool freed = false;
    if (hasBus) {
      QDeadlineTimer deadline(kNameWaitMs);
      while (!bus_.interface()->isServiceRegistered(serviceName_).value() && !deadline.hasExpired()) {
        QThread::msleep(50);
        if ((freed = takeLock() == Lock::Held)) break;
      }
      if (!freed && bus_.interface()->isServiceRegistered(serviceName_).value()) return handOver();
    }
    if (!freed) {
      QLOG_ERROR("Quillet already runs (it holds {}), and cannot be asked over a session bus to come forward", lockFile_);
      return Role::AlreadyRunning;
    }
  }
  if (!hasBus) {
    QLOG_ERROR("no session bus: a second start cannot hand over to this one; running on alone");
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
  return handOver();
}

SingleInstance::Role SingleInstance::handOver() {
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
