/*
 * Asks one script at a time for an application's document and passes the answer to a single
 * observer. retrieveDocIDfor puts a script operation on the queue; it reports through
 * scriptGotResult or scriptGotError, which forward to the observer with the window in question.
 * The operations hold a pointer to this object, so the destructor has to empty the queue first.
 */
#include "context/DocumentRetriever.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "context/ScriptManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"

namespace quillet {

DocumentRetriever::DocumentRetriever(DocumentRetrieverClient* observer, ScriptRunner& runner, ScriptManager& scripts,
                                     PreferencesManager& preferences)
    : observer_(observer),
      runner_(runner),
      scripts_(scripts),
      preferences_(preferences),
      appleScriptQueue_(std::make_unique<OperationQueue>()) {}

DocumentRetriever::~DocumentRetriever() {
  // Cleared before the wait, since reports may still arrive in the loop below and both report
  // methods check this pointer.
  observer_ = nullptr;
  appleScriptQueue_->cancelAllOperations();
  // A running script may be waiting to hand us a report: keep the main thread serving it until
  // the queue is empty, then let the worker go.
  while (appleScriptQueue_->operationCount() > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  appleScriptQueue_.reset();
}

void DocumentRetriever::retrieveDocIDfor(const QString& bundleID, const RunningApplication& window) {
  // Must come before addOperation, or the new request would be cancelled along with the old ones.
  appleScriptQueue_->cancelAllOperations();
  const QString path = scripts_.scriptURLFor(bundleID).toLocalFile();
  appleScriptQueue_->addOperation(std::make_shared<AppleScriptOperation>(path, bundleID, this, runner_, window));
  if (preferences_.defaults().boolForKey(PreferencesManager::DefaultsKeys::DebugMode) && preferences_.debugMode()) {
    QLOG_INFO("[Document Retreiver] added script operation for {}. There are {} operations queued.", bundleID,
              appleScriptQueue_->operationCount());
  }
}

void DocumentRetriever::scriptGotResult(const QString& output, const QString& appID, const RunningApplication& window) {
  if (observer_) observer_->retrieved(output, appID, window);
}

void DocumentRetriever::scriptGotError(const QString& error, const QString& appID, const RunningApplication& window) {
  // Outside debug mode a failure ends here, so the observer cannot count on an answer to each
  // request.
  if (!preferences_.debugMode()) return;
  QLOG_INFO("{}", error);
  if (observer_) observer_->failed(appID, error, window);
}

}  // namespace quillet
