#include "platform/scripting/ProcessScriptRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/scripting/ReapedProcess.h"

namespace quillet {
namespace {

// How often a run looks at the clock and at the caller's stop request.
constexpr int kTurnMs = 20;
// How long the reaper gets to end a stopped script's processes before it is killed itself.
constexpr qint64 kReaperGraceMs = 2000;
// At most this much is read from one stream per turn, so an endless writer cannot hold the run.
constexpr qsizetype kReadPerTurn = 1024 * 1024;

void appendCapped(QByteArray& buffer, const char* data, qsizetype size) {
  const qsizetype room = ProcessScriptRunner::kStreamCap - buffer.size();
  if (room > 0) buffer.append(data, std::min(room, size));
}

// Reads what is there without waiting; false once the stream has ended.
bool drain(int fd, QByteArray& buffer) {
  char chunk[64 * 1024];
  for (qsizetype taken = 0; taken < kReadPerTurn;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      appendCapped(buffer, chunk, n);
      taken += n;
    } else if (n == 0) {
      return false;
    } else if (errno != EINTR) {
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }
  return true;
}

// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool makePipe(Fd& read, Fd& write) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read.reset(fds[0]);
  write.reset(fds[1]);
  return true;
}

}  // namespace

ProcessScriptRunner::ProcessScriptRunner(QString runnerPath, int timeLimitMs, QString reaperPath)
    : runnerPath_(std::move(runnerPath)), timeLimitMs_(timeLimitMs), reaperPath_(QFile::encodeName(reaperPath)) {}

QString ProcessScriptRunner::installedReaper() {
  static const QString found = [] {
    QStringList candidates;
    if (QCoreApplication::instance()) {
      const QString folder = QCoreApplication::applicationDirPath();
      candidates << folder + QStringLiteral("/quillet-reaper")
                 << QDir::cleanPath(folder + QStringLiteral("/../libexec/quillet/quillet-reaper"));
    }
    candidates << QStringLiteral(QUILLET_BUILD_REAPER);
    for (const QString& candidate : candidates) {
      const QFileInfo file(candidate);
      if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
    }
    return QString();
  }();
  return found;
}

QString ProcessScriptRunner::runnerFromDefaults(const UserDefaults& defaults) {
  const auto stored = defaults.stringForKey(QString::fromLatin1(kRunnerDefaultsKey));
  if (stored && QFileInfo(*stored).isAbsolute()) return *stored;
  return QString::fromLatin1(kDefaultRunner);
}

ScriptOutput ProcessScriptRunner::run(const QString& scriptPath, const RunningApplication& app, const StopRequest& stop) {
  ScriptOutput output;
  const auto cannotRun = [&](int error) {
    output.standardOutput.clear();
    output.standardError = QStringLiteral("cannot run %1: %2")
                               .arg(runnerPath_, QString::fromLocal8Bit(std::strerror(error)))
                               .toUtf8();
    return output;
  };

  // Everything the child processes need is made here: after the fork they may not allocate.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUILLET_APP_ID"), app.bundleIdentifier);
  environment.insert(QStringLiteral("QUILLET_PID"), QString::number(app.processIdentifier));
  environment.insert(QStringLiteral("QUILLET_WINDOW_ID"), QString::number(app.windowID));
  environment.insert(QStringLiteral("QUILLET_WINDOW_TITLE"), app.windowTitle);
  std::vector<QByteArray> variables;
  for (const QString& variable : environment.toStringList()) variables.push_back(variable.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  QByteArray program = QFile::encodeName(runnerPath_);
  QByteArray script = QFile::encodeName(scriptPath);
  char* argv[] = {program.data(), script.data(), nullptr};

  Fd outRead, outWrite, errRead, errWrite, reportRead, reportWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite) || !makePipe(reportRead, reportWrite)) {
    return cannotRun(errno);
  }
  Fd nullInput(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (nullInput.get() < 0) return cannotRun(errno);
  const pid_t reaper = startReaped(
      {program.constData(), argv, envp.data(), nullInput.get(), outWrite.get(), errWrite.get(), reportWrite.get(),
       reaperPath_.isEmpty() ? nullptr : reaperPath_.constData()});
  const int forkError = errno;
  nullInput.reset();
  outWrite.reset();
  errWrite.reset();
  reportWrite.reset();
  if (reaper < 0) return cannotRun(forkError);

  // The report pipe closes at the exec; a failed exec writes its errno first.
  int execError = 0;
  ssize_t reported;
  do {
    reported = ::read(reportRead.get(), &execError, sizeof execError);
  } while (reported < 0 && errno == EINTR);
  const bool started = reported != ssize_t(sizeof execError);

  ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);
  // The reaper's end wakes the wait below at once where the kernel can tell (pidfd).
  Fd reaperHandle(int(::syscall(SYS_pidfd_open, reaper, 0)));
  QElapsedTimer clock;
  clock.start();
  qint64 stopSentAt = -1;
  bool outOpen = true, errOpen = true, reaperDone = false;
  // Both streams are drained on every turn, so a script that fills one pipe never stalls; the run
  // is over when the reaper has ended everything the script started.
  for (;;) {
    pollfd fds[3];
    nfds_t count = 0;
    if (outOpen) fds[count++] = {outRead.get(), POLLIN, 0};
    if (errOpen) fds[count++] = {errRead.get(), POLLIN, 0};
    if (!reaperDone && reaperHandle.get() >= 0) fds[count++] = {reaperHandle.get(), POLLIN, 0};
    ::poll(fds, count, reaperDone ? 0 : kTurnMs);
    if (outOpen) outOpen = drain(outRead.get(), output.standardOutput);
    if (errOpen) errOpen = drain(errRead.get(), output.standardError);
    // Once the reaper is gone nobody writes any more, and the streams were drained after that.
    if (reaperDone) break;
    const pid_t waited = ::waitpid(reaper, nullptr, WNOHANG);
    reaperDone = waited == reaper || (waited < 0 && errno != EINTR);
    if (reaperDone) continue;
    if (stopSentAt < 0) {
      const bool stopNow = stop && stop();
      if (stopNow || clock.elapsed() > timeLimitMs_) {
        (stopNow ? output.stopped : output.timedOut) = true;
        ::kill(reaper, SIGTERM);
        stopSentAt = clock.elapsed();
      }
    } else if (clock.elapsed() - stopSentAt > kReaperGraceMs) {
      ::kill(reaper, SIGKILL);
    }
  }

  if (!started) return cannotRun(execError);
  if (output.stopped) {
    output.standardOutput.clear();
    output.standardError.clear();
  } else if (output.timedOut) {
    output.standardOutput.clear();
    output.standardError = QStringLiteral("%1 ran longer than %2 ms and was stopped")
                               .arg(scriptPath)
                               .arg(timeLimitMs_)
                               .toUtf8();
  }
  return output;
}

}  // namespace quillet
