#include "platform/scripting/ProcessScriptRunner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>

#include "platform/foundation/UserDefaults.h"

namespace quillet {
namespace {

void appendCapped(QByteArray& buffer, const QByteArray& more) {
  const qsizetype room = ProcessScriptRunner::kStreamCap - buffer.size();
  if (room > 0) buffer.append(more.left(room));
}

}  // namespace

ProcessScriptRunner::ProcessScriptRunner(QString runnerPath, int timeLimitMs)
    : runnerPath_(std::move(runnerPath)), timeLimitMs_(timeLimitMs) {}

QString ProcessScriptRunner::runnerFromDefaults(const UserDefaults& defaults) {
  const auto stored = defaults.stringForKey(QString::fromLatin1(kRunnerDefaultsKey));
  if (stored && QFileInfo(*stored).isAbsolute()) return *stored;
  return QString::fromLatin1(kDefaultRunner);
}

ScriptOutput ProcessScriptRunner::run(const QString& scriptPath, const RunningApplication& app) {
  ScriptOutput output;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUILLET_APP_ID"), app.bundleIdentifier);
  environment.insert(QStringLiteral("QUILLET_PID"), QString::number(app.processIdentifier));
  environment.insert(QStringLiteral("QUILLET_WINDOW_ID"), QString::number(app.windowID));
  environment.insert(QStringLiteral("QUILLET_WINDOW_TITLE"), app.windowTitle);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  // A group of its own, so that the time limit reaches everything the script started.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  process.start(runnerPath_, {scriptPath});
  if (!process.waitForStarted()) {
    output.standardError = QStringLiteral("cannot run %1: %2").arg(runnerPath_, process.errorString()).toUtf8();
    return output;
  }
  const qint64 group = process.processId();
  QElapsedTimer clock;
  clock.start();
  // Both streams are drained on every turn, so a script that fills one pipe never stalls.
  while (process.state() != QProcess::NotRunning) {
    process.waitForFinished(50);
    appendCapped(output.standardOutput, process.readAllStandardOutput());
    appendCapped(output.standardError, process.readAllStandardError());
    if (process.state() != QProcess::NotRunning && clock.elapsed() > timeLimitMs_) {
      ::kill(pid_t(-group), SIGKILL);
      process.waitForFinished(-1);
      output.timedOut = true;
    }
  }
  appendCapped(output.standardOutput, process.readAllStandardOutput());
  appendCapped(output.standardError, process.readAllStandardError());
  if (output.timedOut) {
    output.standardOutput.clear();
    output.standardError = QStringLiteral("%1 ran longer than %2 ms and was stopped")
                               .arg(scriptPath)
                               .arg(timeLimitMs_)
                               .toUtf8();
  }
  return output;
}

}  // namespace quillet
