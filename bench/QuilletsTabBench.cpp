// The Quillets tab of the browser with 10,000 quillets over 300 installed applications: from
// making and showing the tab to its first painted application list, and from a keystroke in the
// search (one more letter of an application's name) to the repainted list. Beside each, the same
// path of a bare QListView over 300 names (a filter proxy for the search) as the baseline.
// The search alone, without the tab, is measured too. Figures are in milliseconds per operation.
#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "browser/QuilletsAppTableViewController.h"
#include "browser/QuilletsViewController.h"
#include "notewindow/PendingNoteTexts.h"
#include "notewindow/ThemeManager.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"
#include "platform/store/ObjectStore.h"
#include "store/PreferencesManager.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "store/RecordStore.h"
#include "support/QtBenchMain.h"
#include "widgets/DeletableTableView.h"

namespace quillet {
namespace {

// Times the path from a change to the moment the event loop has painted the list: PaintWatch
// filters the viewport's events, and the benchmarks process events until it has seen a paint. Each
// benchmark that needs the stored quillets builds its own Store, so a search text set in one does
// not reach another. The baselines take a plain list view with the same 300 names through similar
// steps, and the search-alone benchmark has no widgets, which separates the cost of searching from
// that of showing.
constexpr int kApps = 300;
constexpr int kQuillets = 10000;

QString appID(int i) { return QStringLiteral("org.example.app%1").arg(i); }
QString appName(int i) { return QStringLiteral("Application %1").arg(i); }

// Waits until `widget` has painted once since `painted` was cleared.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  // Call it before the change that causes the paint: clearing the flag afterwards could drop a
  // paint that has already come, and the wait might then never end.
  void arm() { painted_ = false; }
  void waitForPaint() {
    while (!painted_) QApplication::processEvents();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sees the event before the widget does, but the widget's own painting is finished
    // by the time processEvents() returns and the flag is tested.
    if (watched == widget_ && event->type() == QEvent::Paint) painted_ = true;
    // False passes the event on; otherwise the list would not draw.
    return false;
  }

 private:
  QWidget* widget_;
  bool painted_ = false;
};

struct Store {
  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("bench.quillets"), dir.filePath("config")};
  UserDefaults group{QLatin1String(QuilletManager::suiteName), dir.filePath("config")};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  ScopedShared<ShortcutBinder> sharedBinder{binder};
  PreferencesManager preferences{defaults, center};
  ScopedShared<PreferencesManager> sharedPreferences{preferences};
  ThemeManager themes{preferences, center, QStringLiteral("NoThemeList")};
  ScopedShared<ThemeManager> sharedThemes{themes};
  ApplicationRegistry registry{{dir.filePath("applications")}};
  ScopedShared<ApplicationRegistry> sharedRegistry{registry};
  PendingNoteTexts pending{center};
  ScopedShared<PendingNoteTexts> sharedPending{pending};
  FakeDistributedCenter distributed;
  std::unique_ptr<QuilletManager> manager;
  std::unique_ptr<ScopedShared<QuilletManager>> sharedManager;

  Store() {
    QDir().mkpath(dir.filePath("applications"));
    for (int a = 0; a < kApps; ++a) {
      QFile file(dir.filePath("applications/" + appID(a) + ".desktop"));
      if (file.open(QIODevice::WriteOnly))
        file.write(("[Desktop Entry]\nType=Application\nName=" + appName(a) + "\nExec=true\n").toUtf8());
    }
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
    // Only application names are searched: the note-text search has its own benchmark.
    auto menu = manager->searchController().searchMenu();
    menu->actions()[1]->trigger();
    menu->actions()[2]->trigger();
    manager->store()->write([&] {
      for (int i = 0; i < kQuillets; ++i) {
        auto note = std::make_shared<Quillet>();
        const int a = i % kApps;
        note->setAppBundleID(appID(a));
        note->setDocID(i < kApps ? appID(a) : QStringLiteral("/home/ann/Documents/file-%1.txt").arg(i));
        manager->store()->add(note);
      }
    });
  }
};

void BM_QuilletsTabFirstPaint(benchmark::State& state) {
  Store s;
  for (auto _ : state) {
    QuilletsViewController tab(*s.manager, s.center);
    tab.resize(720, 425);
    // Installed before show(), so the first paint cannot slip past; it needs no arm(), as the flag
    // starts cleared.
    PaintWatch watch(tab.appsTableViewController()->appsTableView()->viewport());
    tab.show();
    watch.waitForPaint();
    state.PauseTiming();
    if (tab.appsTableViewController()->apps().size() != size_t(kApps)) state.SkipWithError("not every application listed");
    tab.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QuilletsTabFirstPaint)->Unit(benchmark::kMillisecond);

void BM_QuilletsTabSearchKeystroke(benchmark::State& state) {
  Store s;
  QuilletsViewController tab(*s.manager, s.center);
  tab.resize(720, 425);
  tab.show();
  // Gets the events of the first showing out of the way before the watch is installed.
  QApplication::processEvents();
  PaintWatch watch(tab.appsTableViewController()->appsTableView()->viewport());
  // "application 1", then "application 12": 111 rows, then 11, and back.
  const QString texts[] = {QStringLiteral("application 1"), QStringLiteral("application 12")};
  int n = 0;
  for (auto _ : state) {
    watch.arm();
    // Two texts in turn make each pass change the list; an unchanged text might paint nothing and
    // leave the wait below hanging.
    s.manager->searchController().setSearchText(texts[n++ % 2]);
    watch.waitForPaint();
  }
}
BENCHMARK(BM_QuilletsTabSearchKeystroke)->Unit(benchmark::kMillisecond);

// The part of a keystroke that is the search itself, with no tab listening.
void BM_QuilletsSearchAlone(benchmark::State& state) {
  Store s;
  const QString texts[] = {QStringLiteral("application 1"), QStringLiteral("application 12")};
  int n = 0;
  for (auto _ : state) s.manager->searchController().setSearchText(texts[n++ % 2]);
}
BENCHMARK(BM_QuilletsSearchAlone)->Unit(benchmark::kMillisecond);

QStringList names() {
  QStringList list;
  for (int a = 0; a < kApps; ++a) list << appName(a);
  return list;
}

void BM_BareListViewFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    // Building the names and the model is timed, just as the tab's construction is in the
    // benchmark this is compared with.
    QStringListModel model(names());
    QListView view;
    view.setModel(&model);
    view.resize(150, 425);
    PaintWatch watch(view.viewport());
    view.show();
    watch.waitForPaint();
    state.PauseTiming();
    view.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareListViewFirstPaint)->Unit(benchmark::kMillisecond);

void BM_BareListViewSearchKeystroke(benchmark::State& state) {
  QStringListModel model(names());
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  // The searched texts are lower case and the names start with a capital, so a case-sensitive
  // filter would leave no rows.
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QListView view;
  view.setModel(&filter);
  view.resize(150, 425);
  view.show();
  QApplication::processEvents();
  PaintWatch watch(view.viewport());
  const QString texts[] = {QStringLiteral("application 1"), QStringLiteral("application 12")};
  int n = 0;
  for (auto _ : state) {
    watch.arm();
    filter.setFilterFixedString(texts[n++ % 2]);
    watch.waitForPaint();
  }
}
BENCHMARK(BM_BareListViewSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

// Widgets need a QApplication, so BENCHMARK_MAIN alone would not do.
int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
