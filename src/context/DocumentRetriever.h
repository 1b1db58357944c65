#pragma once

#include <QString>
#include <memory>

#include "context/AppleScriptOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/workspace/RunningApplication.h"

namespace quillet {

class PreferencesManager;
class ScriptManager;
class ScriptRunner;

// Receives the document ids that retrieval scripts printed, on the main thread, with the window
// each script was asked about.
class DocumentRetrieverClient {
 public:
  virtual ~DocumentRetrieverClient() = default;
  virtual void retrieved(const QString& docID, const QString& appID, const RunningApplication& window) = 0;
  virtual void failed(const QString& appID, const QString& reason, const RunningApplication& window) = 0;
};

// Runs retrieval scripts one at a time on its worker thread. A new request cancels the requests
// still waiting and ends the script already running, which then reports nothing; a script that
// has already finished still hands over its reports.
class DocumentRetriever : public AppleScriptOperationResultObserver {
 public:
  DocumentRetriever(DocumentRetrieverClient* observer, ScriptRunner& runner, ScriptManager& scripts,
                    PreferencesManager& preferences);
  // Ends the running script; its reports, if any, reach nobody.
  ~DocumentRetriever() override;
  DocumentRetriever(const DocumentRetriever&) = delete;
  DocumentRetriever& operator=(const DocumentRetriever&) = delete;

  // `window` tells the script about the window it is asked about.
  void retrieveDocIDfor(const QString& bundleID, const RunningApplication& window = {});

  void scriptGotResult(const QString& output, const QString& appID, const RunningApplication& window) override;
  void scriptGotError(const QString& error, const QString& appID, const RunningApplication& window) override;

  std::size_t operationCount() const { return appleScriptQueue_->operationCount(); }

 private:
  DocumentRetrieverClient* observer_;
  ScriptRunner& runner_;
  ScriptManager& scripts_;
  PreferencesManager& preferences_;
  std::unique_ptr<OperationQueue> appleScriptQueue_;
};

}  // namespace quillet
