#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/workspace/RunningApplication.h"

namespace quillet {

// What one run of a retrieval script left behind.
struct ScriptOutput {
  QByteArray standardOutput;
  QByteArray standardError;
  bool timedOut = false;  // killed at the time limit; its output is not to be used
  bool stopped = false;   // ended early because the caller asked; nothing of it is to be used
};

// Runs one retrieval script to its end and collects both of its streams. Called on a worker
// thread; implementations must not touch main-thread objects.
class ScriptRunner {
 public:
  // Asked again and again while a script runs (on the running thread); true ends the run at once.
  using StopRequest = std::function<bool()>;

  virtual ~ScriptRunner() = default;

  // `app` is the application the script is asked about; the script learns it from its
  // environment (QUILLET_APP_ID, QUILLET_PID, QUILLET_WINDOW_ID, QUILLET_WINDOW_TITLE).
  virtual ScriptOutput run(const QString& scriptPath, const RunningApplication& app, const StopRequest& stop = {}) = 0;
};

}  // namespace quillet
