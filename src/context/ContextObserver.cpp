#include "context/ContextObserver.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <utility>

#include "context/GlobalEventTracker.h"
#include "context/ScriptManager.h"
#include "platform/events/InputEvent.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/scripting/ProcessScriptRunner.h"
#include "platform/workspace/FrontmostAppSource.h"
#include "platform/workspace/Workspace.h"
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
  // The manual-probe shortcut is bound by the preferences; the probe it runs is this one.
  preferences_.setManualProbe([this] {
    if (canProbe()) {
      probeDocument();
    } else {
      Workspace::shared().beep();
    }
  });
  workspaceHandler_ = workspace_.addHandler(
      [this](const RunningApplication& app, FrontmostAppSource::Change change) { frontChanged(app, change); });
  center_.addObserver(QLatin1String(GlobalEventTracker::Notifications::GlobalMouseClick), this,
                      [this](const Notification& n) { handleLeftClick(n); });
  center_.addObserver(QLatin1String(kDocModeEntered), this, [this](const Notification&) { handleDocModeSwitch(); });
  center_.addObserver(QLatin1String(kNoteWindowShowing), this,
                      [this](const Notification&) { handleNoteWindowShowing(); });
  tracker_.startMonitoring();
  titleProbe_.setSingleShot(true);
  titleProbe_.setInterval(kTitleQuietMs);
  QObject::connect(&titleProbe_, &QTimer::timeout, [this] { handleTitleChange(); });
  // The window already in front is reported as a switch to it would be, once the events queued
  // while launching (which make the note window) have run, so that everybody hears it.
  QTimer::singleShot(0, &titleProbe_, [this] { QTimer::singleShot(0, &titleProbe_, [this] { reportStartFront(); }); });
}

ContextObserver::~ContextObserver() {
  preferences_.setManualProbe(nullptr);
  workspace_.removeHandler(workspaceHandler_);
  center_.removeObserver(this);
  tracker_.stopMonitoring();
  documentRetriever_.reset();
}

ContextObserver& ContextObserver::shared() {
  return Shared<ContextObserver>::get([] {
    auto& preferences = PreferencesManager::shared();
    // Static because the observer is given it by reference and lives on after this lambda returns.
    static ProcessScriptRunner runner(ProcessScriptRunner::runnerFromDefaults(preferences.defaults()));
    return new ContextObserver(FrontmostAppSource::shared(), GlobalEventTracker::shared(), ScriptManager::shared(),
                               runner, preferences, NotificationCenter::defaultCenter(),
                               QLatin1String(URLProvider::kBundleIdentifier));
  });
}

bool ContextObserver::debugMode() const { return preferences_.debugMode(); }

// An unchanged context is not announced, so finding the same document on several clicks posts
// once. The new value is stored before the post, so observers read it.
void ContextObserver::setCurrentContext(const NoteContext& context) {
  if (context == currentContext_) return;
  currentContext_ = context;
  // The old value is put back afterwards instead of false, so a nested call from an observer does
  // not end the outer announcement early.
  const bool wasAnnouncing = std::exchange(announcing_, true);
  center_.post(QLatin1String(Notifications::ContextChanged));
  announcing_ = wasAnnouncing;
}

void ContextObserver::reportStartFront() {
  if (hasSeenFront_) return;  // a switch came first
  if (const auto& front = workspace_.frontmostApplication()) frontChanged(*front, FrontmostAppSource::Change::application);
}

void ContextObserver::frontChanged(const RunningApplication& app, FrontmostAppSource::Change change) {
  hasSeenFront_ = true;
  if (app.bundleIdentifier == ownBundleIdentifier_) return;
  const bool sameApplication = foregroundApp_ && foregroundApp_->bundleIdentifier == app.bundleIdentifier &&
                               foregroundApp_->processIdentifier == app.processIdentifier;
  if (change == FrontmostAppSource::Change::application || !sameApplication) {
    setForegroundApp(app);
    return;
  }
  // Another window of the application in front, or its window under a new title: the
  // application context stays, the document may not.
  foregroundApp_ = app;
  if (change == FrontmostAppSource::Change::window) {
    titleProbe_.stop();
    if (shouldProbe() && canProbe() && !isAlreadyAsked()) probeDocument();
  } else if (!app.bundleIdentifier.isEmpty() && preferences_.isDocModePreferred(app.bundleIdentifier)) {
    // A terminal whose title shows the running command changes it on every key: one probe once
    // the title has kept still.
    titleProbe_.start();
  }
}

void ContextObserver::handleTitleChange() {
  if (shouldProbe() && canProbe() && !isAlreadyAsked()) probeDocument();
}

void ContextObserver::setForegroundApp(const RunningApplication& app) {
  foregroundApp_ = app;
  titleProbe_.stop();
  if (debugMode()) {
    QLOG_INFO("Detected change to {}", app.bundleIdentifier.isEmpty() ? QStringLiteral("nil") : app.bundleIdentifier);
  }
  const bool probing = shouldProbe() && canProbe();
  // Another process of the application whose context this is (a second terminal) is taken as
  // another window of one process is: the context stays until the answer names the document, so
  // the switch is one change and one note loaded, not the application's note first.
  const bool sameApplication = app.bundleIdentifier == currentContext_.appID;
  if (!app.bundleIdentifier.isEmpty() && !(probing && sameApplication)) {
    setCurrentContext({app.bundleIdentifier, QString()});
  }
  if (probing) probeDocument();
}

void ContextObserver::handleLeftClick(const Notification& notification) {
  const InputEvent* event = notification.objectAs<InputEvent>();
  if (!event) return;
  if (event->clickCount < 2 && shouldProbe() && canProbe() && !isAlreadyAsked()) probeDocument();
}

void ContextObserver::handleDocModeSwitch() {
  if (announcing_) {
    if (debugMode()) QLOG_INFO("[Context Observer] Not probing - document mode came with the context just found");
    return;
  }
  if (canProbe() && shouldProbe() && !isAlreadyAsked()) probeDocument();
}

void ContextObserver::handleNoteWindowShowing() {
  if (lookingUp_ || !shouldProbe() || !canProbe()) return;
  const bool wasLookingUp = std::exchange(lookingUp_, true);
  // A probe of this very window and title that is under way is the answer to wait for.
  if (!isAlreadyAsked()) probeDocument();
  // The answer comes back through the event loop. Keys and clicks stay queued until it is in:
  // the window system keeps them, and they are delivered in order once this returns.
  QEventLoop loop;
  QTimer poll;
  const QDeadlineTimer limit(kShowingLookUpLimitMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (documentRetriever_->operationCount() == 0 || limit.hasExpired()) loop.quit();
  });
  poll.start(5);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (limit.hasExpired()) QLOG_INFO("[Context Observer] no answer from the script before the note window was used");
  lookingUp_ = wasLookingUp;
}

// With an empty own id there is nothing to exclude, and every application that has an id passes.
bool ContextObserver::shouldProbe() const {
  if (!foregroundApp_ || foregroundApp_->bundleIdentifier.isEmpty()) {
    if (debugMode()) QLOG_INFO("Not probing - no bundle id for foregrond app");
    return false;
  }
  if (ownBundleIdentifier_.isEmpty()) return true;
  return foregroundApp_->bundleIdentifier != ownBundleIdentifier_;
}

// Decides on the script alone; whether the application should be probed is shouldProbe's question,
// and callers require both.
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

bool ContextObserver::isAlreadyAsked() const {
  // A new request would end the script that is about to answer and start the same one again: a
  // focus change would cost a run for each of the events it brings (the click, the mode entered).
  // The retriever holds its operation until the answer has been handed out, so this also covers
  // whatever that answer sets off.
  if (!lastProbed_ || lastProbed_ != foregroundApp_ || documentRetriever_->operationCount() == 0) return false;
  if (debugMode()) {
    QLOG_INFO("[Context Observer] Not probing - {} is being asked about this window already",
              foregroundApp_->bundleIdentifier);
  }
  return true;
}

void ContextObserver::probeDocument() {
  if (!foregroundApp_ || foregroundApp_->bundleIdentifier.isEmpty()) return;
  if (debugMode()) QLOG_INFO("[Context Observer] Probing {} for document...", foregroundApp_->bundleIdentifier);
  lastProbed_ = foregroundApp_;
  documentRetriever_->retrieveDocIDfor(foregroundApp_->bundleIdentifier, *foregroundApp_);
}

// For the same application, an answer for window 7 is kept while 7 is in front and dropped once 9
// is. If either id is 0 the answer is kept.
bool ContextObserver::isStale(const QString& appID, const RunningApplication& window, const char* what) const {
  // A window id of 0 is one the window system did not name: only the application counts then.
  const bool sameWindow = !foregroundApp_ || window.windowID == 0 || foregroundApp_->windowID == 0 ||
                          window.windowID == foregroundApp_->windowID;
  // Without a foreground application this test fails and the answer is stale; sameWindow is true
  // in that case just to avoid reading the missing value.
  if (foregroundApp_ && foregroundApp_->bundleIdentifier == appID && sameWindow) return false;
  if (debugMode()) QLOG_INFO("[Context Observer] Dropping the {} for {}: it is no longer in front", what, appID);
  return true;
}

// An empty docID is a normal answer and puts the context at application level.
void ContextObserver::retrieved(const QString& docID, const QString& appID, const RunningApplication& window) {
  if (debugMode()) QLOG_INFO("[Context Observer] Retrieved docID {} for {}", docID, appID);
  if (isStale(appID, window, "result")) return;
  setCurrentContext({appID, docID});
}

// A failed retrieval also takes away a document found earlier, so that notes are not tied to one
// that can no longer be confirmed. The reason goes no further than the debug log.
void ContextObserver::failed(const QString& appID, const QString& reason, const RunningApplication& window) {
  if (debugMode()) QLOG_INFO("[Context Observer] Retrieval for {} got error {}", appID, reason);
  if (isStale(appID, window, "error")) return;
  setCurrentContext({appID, QString()});
}

}  // namespace quillet
