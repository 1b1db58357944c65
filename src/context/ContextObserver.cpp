#include "context/ContextObserver.h"

#include "context/GlobalEventTracker.h"
#include "context/ScriptManager.h"
#include "platform/events/InputEvent.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/workspace/FrontmostAppSource.h"
#include "store/PreferencesManager.h"
#include "store/URLProvider.h"

namespace quillet {

ContextObserver::ContextObserver(FrontmostAppSource& workspace, GlobalEventTracker& tracker, ScriptManager& scripts,
                                 ScriptRunner& runner, PreferencesManager& preferences, NotificationCenter& center,
                                 QString ownBundleIdentifier)
    : workspace_(workspace),
      tracker_(tracker),
      scripts_(scripts),
      preferences_(preferences),
      center_(center),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)) {
  documentRetriever_ = std::make_unique<DocumentRetriever>(this, runner, scripts, preferences);
  workspaceHandler_ = workspace_.addHandler([this](const RunningApplication& app) { applicationActivated(app); });
  center_.addObserver(QLatin1String(GlobalEventTracker::Notifications::GlobalMouseClick), this,
                      [this](const Notification& n) { handleLeftClick(n); });
  center_.addObserver(QLatin1String(kDocModeEntered), this, [this](const Notification&) { handleDocModeSwitch(); });
  tracker_.startMonitoring();
}

ContextObserver::~ContextObserver() {
  workspace_.removeHandler(workspaceHandler_);
  center_.removeObserver(this);
  tracker_.stopMonitoring();
  documentRetriever_.reset();
}

ContextObserver& ContextObserver::shared() {
  return Shared<ContextObserver>::get([] {
    auto& preferences = PreferencesManager::shared();
    static ProcessScriptRunner runner(ProcessScriptRunner::runnerFromDefaults(preferences.defaults()));
    return new ContextObserver(FrontmostAppSource::shared(), GlobalEventTracker::shared(), ScriptManager::shared(),
                               runner, preferences, NotificationCenter::defaultCenter(),
                               QLatin1String(URLProvider::kBundleIdentifier));
  });
}

bool ContextObserver::debugMode() const { return preferences_.debugMode(); }

void ContextObserver::setCurrentContext(const NoteContext& context) {
  if (context == currentContext_) return;
  currentContext_ = context;
  center_.post(QLatin1String(Notifications::ContextChanged));
}

void ContextObserver::applicationActivated(const RunningApplication& app) {
  if (app.bundleIdentifier == ownBundleIdentifier_) return;
  setForegroundApp(app);
}

void ContextObserver::setForegroundApp(const RunningApplication& app) {
  foregroundApp_ = app;
  if (debugMode()) {
    QLOG_INFO("Detected change to {}", app.bundleIdentifier.isEmpty() ? QStringLiteral("nil") : app.bundleIdentifier);
  }
  if (!app.bundleIdentifier.isEmpty()) setCurrentContext({app.bundleIdentifier, QString()});
  if (shouldProbe() && canProbe()) probeDocument();
}

void ContextObserver::handleLeftClick(const Notification& notification) {
  const InputEvent* event = notification.objectAs<InputEvent>();
  if (!event) return;
  if (event->clickCount < 2 && shouldProbe() && canProbe()) probeDocument();
}

void ContextObserver::handleDocModeSwitch() {
  if (canProbe() && shouldProbe()) probeDocument();
}

bool ContextObserver::shouldProbe() const {
  if (!foregroundApp_ || foregroundApp_->bundleIdentifier.isEmpty()) {
    if (debugMode()) QLOG_INFO("Not probing - no bundle id for foregrond app");
    return false;
  }
  if (ownBundleIdentifier_.isEmpty()) return true;
  return foregroundApp_->bundleIdentifier != ownBundleIdentifier_;
}

bool ContextObserver::canProbe() const {
  if (!foregroundApp_ || foregroundApp_->bundleIdentifier.isEmpty()) {
    if (debugMode()) QLOG_INFO("[Context Observer] Can't probe - No bundle id == no script");
    return false;
  }
  const QString& bundleID = foregroundApp_->bundleIdentifier;
  if (scripts_.hasUsableScript(bundleID)) {
    if (debugMode()) {
      QLOG_INFO("[Context Observer] Can probe - Found script at {} for {}", scripts_.scriptURLFor(bundleID).toString(),
                bundleID);
    }
    return true;
  }
  if (debugMode()) QLOG_INFO("[Context Observer] Can't probe - No script for {}", bundleID);
  return false;
}

void ContextObserver::probeDocument() {
  if (!foregroundApp_ || foregroundApp_->bundleIdentifier.isEmpty()) return;
  if (debugMode()) QLOG_INFO("[Context Observer] Probing {} for document...", foregroundApp_->bundleIdentifier);
  documentRetriever_->retrieveDocIDfor(foregroundApp_->bundleIdentifier, *foregroundApp_);
}

bool ContextObserver::isStale(const QString& appID, const RunningApplication& window, const char* what) const {
  // A window id of 0 is one the window system did not name: only the application counts then.
  const bool sameWindow = !foregroundApp_ || window.windowID == 0 || foregroundApp_->windowID == 0 ||
                          window.windowID == foregroundApp_->windowID;
  if (foregroundApp_ && foregroundApp_->bundleIdentifier == appID && sameWindow) return false;
  if (debugMode()) QLOG_INFO("[Context Observer] Dropping the {} for {}: it is no longer in front", what, appID);
  return true;
}

void ContextObserver::retrieved(const QString& docID, const QString& appID, const RunningApplication& window) {
  if (debugMode()) QLOG_INFO("[Context Observer] Retrieved docID {} for {}", docID, appID);
  if (isStale(appID, window, "result")) return;
  setCurrentContext({appID, docID});
}

void ContextObserver::failed(const QString& appID, const QString& reason, const RunningApplication& window) {
  if (debugMode()) QLOG_INFO("[Context Observer] Retrieval for {} got error {}", appID, reason);
  if (isStale(appID, window, "error")) return;
  setCurrentContext({appID, QString()});
}

}  // namespace quillet
