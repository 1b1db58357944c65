/*
 * Wires a context observer to fake sources of frontmost applications, events, hotkeys and script
 * output, with real managers over a temporary folder between them. A test installs applications
 * and scripts, brings one to the front, lets retrievals finish with waitForRetrievals, and then
 * reads the contexts recorded. Members are built in the order declared and hold references to
 * earlier ones, so that order must be kept.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "context/ContextObserver.h"
#include "context/GlobalEventTracker.h"
#include "context/ScriptManager.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/fake/FakeFrontmostAppSource.h"
#include "platform/fake/FakeGlobalEventSource.h"
#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"
#include "store/PreferencesManager.h"
#include "support/TestSupport.h"

namespace quillet::test {

// Spins the main thread until `done` holds (or a generous deadline passes).
template <class Done>
bool spinUntil(Done done, int timeoutMs = 10000) {
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0. Each round handles events for about 5 ms at most, then looks again.
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// A context observer over fakes: applications come to the front when the test says so, and
// retrieval scripts answer what the test set up. Folders are private to the test.
struct ContextHarness {
  static constexpr const char* kOwnID = "com.quilletapp.Quillet";

  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("context-test"), dir.filePath("config")};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  ScopedShared<ShortcutBinder> sharedBinder{binder};
  PreferencesManager preferences{defaults, center};
  ApplicationRegistry registry{{dir.filePath("applications")}};
  ScriptManager scripts{center, registry, dir.filePath("scripts"), dir.filePath("bundled")};
  FakeFrontmostAppSource workspace;
  FakeGlobalEventSource events;
  GlobalEventTracker tracker{events, center};
  FakeScriptRunner runner;
  ContextObserver observer{workspace, tracker, scripts, runner, preferences, center, QLatin1String(kOwnID)};
  RecordingObserver changes{center, {QLatin1String(ContextObserver::Notifications::ContextChanged)}};
  // Read at the moment of each post, since asking the observer later would give just its latest
  // context.
  std::vector<NoteContext> contexts;  // the context at each "ContextChanged"

  ContextHarness() {
    center.addObserver(QLatin1String(ContextObserver::Notifications::ContextChanged), this,
                       [this](const Notification&) { contexts.push_back(observer.currentContext()); });
  }
  // The body runs before any member is destroyed, so the center is still there to forget this
  // observer.
  ~ContextHarness() { center.removeObserver(this); }

  void installApp(const QString& id) {
    writeFile(dir.filePath("applications/" + id + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + id.toUtf8() + "\n");
  }
  // An installed application whose script prints `output` (and `error` on standard error).
  QString addScript(const QString& id, const QByteArray& output, const QByteArray& error = {}, bool install = true) {
    if (install) installApp(id);
    const QString path = scripts.scriptURLFor(id).toLocalFile();
    // The content is never run: the file makes the script exist, and the fake runner answers for
    // its path.
    writeFile(path, "# fake\n");
    runner.setOutput(path, output, error);
    return path;
  }
  QString scriptPath(const QString& id) const { return scripts.scriptURLFor(id).toLocalFile(); }
  void waitForRetrievals() {
    // A failed ASSERT leaves this function alone; the calling test goes on.
    ASSERT_TRUE(spinUntil([&] { return observer.documentRetriever().operationCount() == 0; }));
  }
};

inline NoteContext ctx(const char* app, const char* doc = "") {
  return {QString::fromUtf8(app), QString::fromUtf8(doc)};
}

}  // namespace quillet::test

inline void PrintTo(const quillet::NoteContext& c, std::ostream* os) {
  *os << "(" << c.appID.toStdString() << ", " << c.docID.toStdString() << ")";
}
