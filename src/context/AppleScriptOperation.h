#pragma once

#include <QString>
#include <optional>

#include "platform/foundation/OperationQueue.h"
#include "platform/workspace/RunningApplication.h"

namespace quillet {

class ScriptRunner;

// Receives what a retrieval script reported, on the main thread, with the window it was asked about.
class AppleScriptOperationResultObserver {
 public:
  virtual ~AppleScriptOperationResultObserver() = default;
  virtual void scriptGotResult(const QString& output, const QString& appID, const RunningApplication& window) = 0;
  virtual void scriptGotError(const QString& error, const QString& appID, const RunningApplication& window) = 0;
};

// One run of one application's retrieval script, on the retriever's worker thread. It reports
// the error text first (when there is any) and the output last, each time waiting until the main
// thread has handled the report. Cancelled while its script runs, it ends the script and reports
// nothing.
class AppleScriptOperation : public Operation {
 public:
  // The longest output that is taken as a document id.
  static constexpr int kMaxDocumentIDLength = 4096;

  AppleScriptOperation(QString scriptPath, QString app, AppleScriptOperationResultObserver* observer,
                       ScriptRunner& runner, RunningApplication window = {});

  const QString& scriptPath() const { return scriptPath_; }
  const QString& app() const { return app_; }

  void main() override;
  void runScript();

  // Output as a document id: valid UTF-8, line ends trimmed from both ends, and then free of
  // control characters other than tabs and not over-long (else empty). No value when it is not
  // UTF-8.
  static std::optional<QString> documentIDFromOutput(const QByteArray& output);
  // Error text worth reporting: valid UTF-8 and not empty.
  static std::optional<QString> errorFromOutput(const QByteArray& error);

 private:
  void onMainThread(const std::function<void()>& report);

  QString scriptPath_;
  QString app_;
  AppleScriptOperationResultObserver* observer_;
  ScriptRunner& runner_;
  RunningApplication window_;
};

}  // namespace quillet
