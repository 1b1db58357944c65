// The note window's two paths with 10,000 quillets stored: a context change to an application
// whose 10 KB note is on disk, until the note is in the editor; and one keystroke, until the
// note is saved. Figures are in milliseconds per operation.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <unistd.h>

#include "context/ContextObserver.h"
#include "context/GlobalEventTracker.h"
#include "context/ScriptManager.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/QuilletController.h"
#include "notewindow/QuilletView.h"
#include "notewindow/ThemeManager.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "platform/fake/FakeFrontmostAppSource.h"
#include "platform/fake/FakeGlobalEventSource.h"
#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"
#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/PreferencesManager.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/RecordStore.h"
#include "store/RTFFileManager.h"
#include "support/QtBenchMain.h"

namespace quillet {
namespace {

// Drives a complete note window in one process, with fakes in place of the desktop: activating an
// application on the fake workspace is what starts a context change. Observer, manager, controller
// and view share one NotificationCenter, so a benchmark only has to make that single call. The
// keystroke benchmark switches once, then sends key events straight to the editor and compares the
// saved file with it. The last one writes an equally long note with no window at all.
constexpr const char* kTarget = "org.example.Target";
constexpr const char* kOther = "org.example.Other";

struct NoteWindow {
  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("bench.notewindow"), dir.filePath("config")};
  UserDefaults group{QLatin1String(QuilletManager::suiteName), dir.filePath("config")};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  ScopedShared<ShortcutBinder> sharedBinder{binder};
  PreferencesManager preferences{defaults, center};
  ScopedShared<PreferencesManager> sharedPreferences{preferences};
  ApplicationRegistry registry{{dir.filePath("applications")}};
  ScriptManager scripts{center, registry, dir.filePath("scripts"), dir.filePath("bundled")};
  FakeFrontmostAppSource workspace;
  FakeGlobalEventSource events;
  GlobalEventTracker tracker{events, center};
  FakeScriptRunner runner;
  ContextObserver observer{workspace, tracker, scripts, runner, preferences, center, "com.quilletapp.Quillet"};
  ScopedShared<ContextObserver> sharedObserver{observer};
  ThemeManager themes{preferences, center, QStringLiteral("NoThemeList")};
  ScopedShared<ThemeManager> sharedThemes{themes};
  FakeDistributedCenter distributed;
  std::unique_ptr<QuilletManager> manager;
  std::unique_ptr<ScopedShared<QuilletManager>> sharedManager;
  std::unique_ptr<QuilletController> controller;
  std::unique_ptr<QuilletView> view;
  qint64 pid = 1;

  NoteWindow() {
    QuilletManager::Collaborators c;
    c.sharedDefaults = &group;
    c.distributedCenter = &distributed;
    c.notificationCenter = &center;
    c.applicationRegistry = &registry;
    c.preferences = &preferences;
    // A store of its own: the application's store is shared by every run in this process, and
    // would hold the notes of all the runs before.
    c.store = RecordStore::open(dir.filePath(QStringLiteral("default.sqlite")));
    manager = std::make_unique<QuilletManager>(c);
    sharedManager = std::make_unique<ScopedShared<QuilletManager>>(*manager);
    // 10,000 stored notes of other applications and documents; only the target's file matters.
    manager->store()->write([&] {
      for (int i = 0; i < 10000; ++i) {
        auto note = std::make_shared<Quillet>();
        note->setAppBundleID(QStringLiteral("org.example.App%1").arg(i % 500));
        note->setDocID(i % 5 ? QStringLiteral("/home/ann/doc-%1.txt").arg(i) : note->appBundleID());
        manager->store()->add(note);
      }
    });
    QString text;
    while (text.size() < 10 * 1024) text += QStringLiteral("A line of the note with some words in it.\n");
    auto note = manager->createNote(QLatin1String(kTarget), QLatin1String(kTarget), AttributedString(text));
    RTFD::write(RTFFileManager::shared().fileURLFor(kTarget, kTarget)->toLocalFile(), AttributedString(text));
    controller = std::make_unique<QuilletController>(center);
    view = std::make_unique<QuilletView>(center);
    view->resize(250, 250);
    controller->setNoteView(view.get());
  }
  void front(const char* app) { workspace.activate(QLatin1String(app), ++pid); }
  CustomTextView& text() { return *view->textView(); }
};

void BM_ContextChangeToShownNote(benchmark::State& state) {
  NoteWindow w;
  for (auto _ : state) {
    state.PauseTiming();
    // Switches away untimed, so that each timed activation is a real change of application and not
    // a repeat of the target.
    w.front(kOther);
    state.ResumeTiming();
    // No events are processed afterwards: only work done inside this call is measured.
    w.front(kTarget);
  }
  // The loop ends on the target, so the editor should now hold all 10,248 characters.
  if (w.text().length() < 10 * 1024) state.SkipWithError("the 10 KB note was not shown");
}
BENCHMARK(BM_ContextChangeToShownNote)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToSavedNote(benchmark::State& state) {
  NoteWindow w;
  w.front(kTarget);
  // The x is appended here and the next Backspace removes it, so the text swings between 10,248
  // and 10,249 characters and does not grow.
  w.text().moveToEndOfDocument();
  const QString path = RTFFileManager::shared().fileURLFor(kTarget, kTarget)->toLocalFile();
  bool typed = false;
  ::sync();  // the set-up's own writes (the store) are not the keystrokes' to flush
  for (auto _ : state) {
    // A character, then its deletion: each is one keystroke and one save of the whole note.
    QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                    typed ? QString() : QStringLiteral("x"));
    QCoreApplication::sendEvent(&w.text(), &press);
    typed = !typed;
  }
  // Holds for an odd or even number of keystrokes, since the file is compared with the current
  // editor text. No events are processed in between, so a save left to the event loop would show
  // up as a difference.
  if (RTFD::plainTextOfFile(path) != w.text().string()) state.SkipWithError("the saved note differs from the editor");
}
BENCHMARK(BM_KeystrokeToSavedNote)->Unit(benchmark::kMillisecond);

// The durable write alone (the same 10 KB package, synced), to tell the editor's share of a
// keystroke from the disk's.
void BM_PackageWriteAlone(benchmark::State& state) {
  QTemporaryDir dir;
  QString text;
  while (text.size() < 10 * 1024) text += QStringLiteral("A line of the note with some words in it.\n");
  const AttributedString note(text);
  const QString path = dir.filePath(QStringLiteral("Note.rtfd"));
  for (auto _ : state) {
    if (!RTFD::write(path, note)) state.SkipWithError("the package was not written");
  }
}
BENCHMARK(BM_PackageWriteAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

// The widgets need a QApplication, which BENCHMARK_MAIN would not create.
int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
