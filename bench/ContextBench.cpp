// How long the context engine takes: an application switch to "ContextChanged", the probe
// decision with 200 installed scripts, resolving a window class with many dashes, and (with a
// display) reading the active window.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "context/ContextObserver.h"
#include "context/GlobalEventTracker.h"
#include "context/ScriptManager.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/fake/FakeFrontmostAppSource.h"
#include "platform/fake/FakeGlobalEventSource.h"
#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"
#include "platform/workspace/ApplicationIdentity.h"
#include "platform/log/Logger.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostAppSource.h"
#include "store/PreferencesManager.h"
#include "support/QtBenchMain.h"

namespace quillet {
namespace {

struct World {
  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("bench"), dir.filePath("config")};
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
  ContextObserver observer{workspace, tracker, scripts, runner, preferences, center, "com.quilletapp.Quillet"};

  // 200 installed scripts, each for an installed application.
  World() {
    QDir().mkpath(dir.filePath("scripts"));
    QDir().mkpath(dir.filePath("applications"));
    for (int i = 0; i < 200; ++i) {
      const QString id = QStringLiteral("org.example.App%1").arg(i);
      AtomicWrite::writeFile(dir.filePath("scripts/" + id + ".sh"), "echo\n");
      AtomicWrite::writeFile(dir.filePath("applications/" + id + ".desktop"),
                             "[Desktop Entry]\nType=Application\nName=App\nExec=app\n");
    }
  }
};

void BM_SwitchToContextChanged(benchmark::State& state) {
  World w;
  int posted = 0;
  w.center.addObserver(ContextObserver::Notifications::ContextChanged, &w, [&](const Notification&) { ++posted; });
  // Two applications without scripts: the whole decision runs (probe check included), no script.
  qint64 pid = 1;
  for (auto _ : state) {
    w.workspace.activate(pid % 2 ? "org.example.NoScriptA" : "org.example.NoScriptB", pid);
    ++pid;
  }
  if (posted != int(state.iterations())) state.SkipWithError("not every switch was announced");
}
BENCHMARK(BM_SwitchToContextChanged)->Unit(benchmark::kMicrosecond);

void BM_CanProbeWith200Scripts(benchmark::State& state) {
  World w;
  w.workspace.activate(RunningApplication{"org.example.Unscripted", 1, 0, {}});
  for (auto _ : state) benchmark::DoNotOptimize(w.observer.canProbe());
  w.workspace.activate(RunningApplication{"org.example.App150", 2, 0, {}});
  if (!w.observer.canProbe()) state.SkipWithError("the scripted application cannot be probed");
}
BENCHMARK(BM_CanProbeWith200Scripts)->Unit(benchmark::kMicrosecond);

// Resolving a window whose class has 40 dashes (a class is any program's text), with 200
// installed applications to look through.
void BM_ResolveClassWith40Dashes(benchmark::State& state) {
  World w;
  QStringList parts;
  for (int i = 0; i <= 40; ++i) parts << QStringLiteral("w%1").arg(i);
  const WindowIdentity window{{}, parts.join('-'), parts.join('-'), QStringLiteral("w")};
  for (auto _ : state) benchmark::DoNotOptimize(ApplicationIdentity::resolve(window, w.registry));
}
BENCHMARK(BM_ResolveClassWith40Dashes)->Unit(benchmark::kMicrosecond);

// The X side of a switch: reading and resolving the active window (needs $DISPLAY).
void BM_ReadActiveWindow(benchmark::State& state) {
  auto connection = X11Connection::open();
  if (!connection) {
    state.SkipWithError("no X display");
    return;
  }
  ApplicationRegistry registry;
  X11FrontmostAppSource source(connection, registry, ::getpid());
  for (auto _ : state) benchmark::DoNotOptimize(source.activeApplication());
}
BENCHMARK(BM_ReadActiveWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
