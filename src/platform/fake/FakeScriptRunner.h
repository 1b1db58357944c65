#pragma once

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "platform/scripting/ScriptRunner.h"

namespace quillet {

// For tests: answers each script path with a canned output. A held script blocks its run
// until release() is called, so a test can queue requests behind it, or until the caller asks
// the run to stop.
class FakeScriptRunner : public ScriptRunner {
 public:
  ScriptOutput run(const QString& scriptPath, const RunningApplication& app, const StopRequest& stop = {}) override {
    std::unique_lock lock(mutex_);
    runs_ << scriptPath;
    apps_.push_back(app);
    started_.notify_all();
    while (held_.count(scriptPath)) {
      if (stop && stop()) {
        stopped_ << scriptPath;
        ScriptOutput stoppedRun;
        stoppedRun.stopped = true;
        return stoppedRun;
      }
      changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    if (auto w = windowOutputs_.find({scriptPath, app.windowID}); w != windowOutputs_.end()) return w->second;
    auto it = outputs_.find(scriptPath);
    return it == outputs_.end() ? ScriptOutput{} : it->second;
  }

  void setOutput(const QString& scriptPath, QByteArray out, QByteArray err = {}) {
    std::lock_guard lock(mutex_);
    outputs_[scriptPath] = ScriptOutput{std::move(out), std::move(err), false};
  }
  // What the script prints when asked about one window (others get the output set above).
  void setOutputForWindow(const QString& scriptPath, quint32 windowID, QByteArray out) {
    std::lock_guard lock(mutex_);
    windowOutputs_[{scriptPath, windowID}] = ScriptOutput{std::move(out), {}, false};
  }
  void hold(const QString& scriptPath) {
    std::lock_guard lock(mutex_);
    held_[scriptPath] = true;
  }
  void release(const QString& scriptPath) {
    {
      std::lock_guard lock(mutex_);
      held_.erase(scriptPath);
    }
    changed_.notify_all();
  }
  // Blocks until `count` runs have started.
  void waitForRuns(int count) {
    std::unique_lock lock(mutex_);
    started_.wait(lock, [&] { return runs_.size() >= count; });
  }
  QStringList runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  // The held runs that ended because the caller asked them to stop.
  QStringList stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  std::vector<RunningApplication> apps() const {
    std::lock_guard lock(mutex_);
    return apps_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_, started_;
  std::map<QString, ScriptOutput> outputs_;
  std::map<std::pair<QString, quint32>, ScriptOutput> windowOutputs_;
  std::map<QString, bool> held_;
  QStringList runs_, stopped_;
  std::vector<RunningApplication> apps_;
};

}  // namespace quillet
