#pragma once

#include <QString>

#include "platform/scripting/ScriptRunner.h"

namespace quillet {

class UserDefaults;

// Runs a retrieval script as `<runner> <script>` in a process group of its own, with this
// process's environment plus the four QUILLET_* variables, under a reaper of its own (see
// ReapedProcess.h), so that nothing the script started outlives it. Both streams are drained
// while it runs, each kept up to a cap; a run past the time limit, or one the caller asks to
// stop, is killed with everything it started.
class ProcessScriptRunner : public ScriptRunner {
 public:
  static constexpr const char* kDefaultRunner = "/bin/sh";
  static constexpr int kDefaultTimeLimitMs = 5000;
  static constexpr qsizetype kStreamCap = 4 * 1024 * 1024;
  // The defaults key that names another runner.
  static constexpr const char* kRunnerDefaultsKey = "ScriptRunnerPath";

  // `reaperPath` is the reaper helper program; empty, the reaper is a fork of this process.
  explicit ProcessScriptRunner(QString runnerPath = QString::fromLatin1(kDefaultRunner),
                               int timeLimitMs = kDefaultTimeLimitMs, QString reaperPath = installedReaper());

  // The reaper helper beside the application (installed: in its libexec folder), else the one of
  // the build tree; empty when there is none.
  static QString installedReaper();

  // The runner named in the defaults (only an absolute path counts), else /bin/sh.
  static QString runnerFromDefaults(const UserDefaults& defaults);

  ScriptOutput run(const QString& scriptPath, const RunningApplication& app, const StopRequest& stop = {}) override;

  const QString& runnerPath() const { return runnerPath_; }

 private:
  QString runnerPath_;
  int timeLimitMs_;
  QByteArray reaperPath_;
};

}  // namespace quillet
