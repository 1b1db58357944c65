// The Tasks tab over 1,000 task lists of 20 tasks each: from showing the tab to its first painted
// list, and from a search keystroke to the repainted list. The baselines are a bare QListView
// over the same 1,000 names, shown, and filtered through a QSortFilterProxyModel. Milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include "browser/TaskListTableViewController.h"
#include "browser/TasksViewController.h"
#include "platform/foundation/Shared.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"
#include "support/QtBenchMain.h"
#include "widgets/DeletableTableView.h"

namespace {

using namespace quillet;

constexpr int kLists = 1000;
constexpr int kTasksPerList = 20;

QString listName(int i) { return QStringLiteral("List %1").arg(i); }

// Built once and shared by all benchmarks here, so whatever one of them changes in the manager has
// to be put back. Members are destroyed in reverse order: the shared registration goes before the
// manager, and the manager before this reference to the store.
struct Fixture {
  std::shared_ptr<ObjectStore> store;
  std::unique_ptr<TaskListManager> manager;
  std::unique_ptr<ScopedShared<TaskListManager>> shared;
  QStringList names;

  Fixture() {
    store = RecordStore::open();
    store->write([&] {
      for (int l = 0; l < kLists; ++l) {
        auto list = std::make_shared<TaskList>();
        // The stored title is the name with a creation stamp appended, each list's time one later
        // than the last. names keeps the bare name for the plain list views.
        list->setTitle(listName(l) + CreationStamp::forTime(1.7e9 + l));
        for (int t = 0; t < kTasksPerList; ++t) {
          auto task = std::make_shared<Task>();
          task->setTitle(QStringLiteral("Task %1 of the list").arg(t) + CreationStamp::forTime(1.7e9 + t));
          list->appendTask(task);
        }
        store->add(list);
        // Prepending puts the list made last first: names runs from "List 999" down to "List 0".
        names.prepend(listName(l));
      }
    });
    TaskListManager::Collaborators c;
    c.store = store;
    manager = std::make_unique<TaskListManager>(c);
    shared = std::make_unique<ScopedShared<TaskListManager>>(*manager);
  }
  static Fixture& get() {
    static Fixture f;
    return f;
  }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;
  // Returning false lets the event go on to the widget. The count rises before the widget paints,
  // but waitForPaint looks at it only after processEvents has returned, so the painting is part of
  // the measured time.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop until `counter` has seen one more paint than `before`.
bool waitForPaint(const PaintCounter& counter, int before) {
  // The caller must read `before` ahead of the action it measures; read afterwards, it could
  // already include the paint being waited for. After five seconds the wait gives up, so a paint
  // that never comes cannot hang the run.
  QElapsedTimer waited;
  waited.start();
  while (counter.paints == before) {
    QApplication::processEvents();
    if (waited.elapsed() > 5000) return false;
  }
  return true;
}

// `painted` is the viewport rather than the view, since an item view receives its paint events
// there.
void showAndPaint(benchmark::State& state, QWidget& shown, QWidget* painted) {
  PaintCounter counter(painted);
  for (auto _ : state) {
    state.PauseTiming();
    shown.hide();
    // Events left over from hiding are handled while the clock is stopped and before the count is
    // read, so they are neither timed nor taken for the new paint.
    QApplication::processEvents();
    const int before = counter.paints;
    state.ResumeTiming();
    shown.show();
    if (!waitForPaint(counter, before)) state.SkipWithError("never painted");
  }
}

void BM_ShowTasksTab(benchmark::State& state) {
  // The tab is constructed without being given a manager, so the fixture that registers the shared
  // one has to exist first.
  Fixture::get();
  TasksViewController tab;
  tab.resize(720, 425);
  showAndPaint(state, tab, tab.taskListTableViewController()->taskListTableView()->viewport());
  state.counters["rows"] = tab.taskListTableViewController()->taskListTableView()->numberOfRows();
}

// The first showing, with the tab made as the browser window makes it.
void BM_BuildAndShowTasksTab(benchmark::State& state) {
  Fixture::get();
  for (auto _ : state) {
    auto tab = std::make_unique<TasksViewController>();
    tab->resize(720, 425);
    // A new counter for each new tab starts at zero, which is why the wait below compares with 0.
    PaintCounter counter(tab->taskListTableViewController()->taskListTableView()->viewport());
    tab->show();
    if (!waitForPaint(counter, 0)) state.SkipWithError("never painted");
    state.PauseTiming();
    // Destroying the tab and handling the events that follow is kept out of the time. The counter
    // outlives the widget it watches, which Qt allows for event filters.
    tab.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_ShowBareListView(benchmark::State& state) {
  QStringListModel model(Fixture::get().names);
  QListView view;
  view.setModel(&model);
  view.resize(150, 425);
  showAndPaint(state, view, view.viewport());
}

// Two search texts typed in turn, each finding eleven lists by name after looking at every
// list's tasks too.
const QString kSearches[] = {QStringLiteral("list 12"), QStringLiteral("list 13")};

void BM_SearchKeystrokeTasksTab(benchmark::State& state) {
  Fixture& f = Fixture::get();
  TasksViewController tab;
  tab.resize(720, 425);
  tab.show();
  // Handles the events of the first showing before the counter is attached, so the loop starts
  // from a view already on screen.
  QApplication::processEvents();
  PaintCounter counter(tab.taskListTableViewController()->taskListTableView()->viewport());
  int i = 0;
  for (auto _ : state) {
    const int before = counter.paints;
    // The text has to differ from the one before, or there would be nothing to repaint. "list 12"
    // finds List 12 and List 120 to List 129, eleven in all; "list 13" does the same one step on.
    f.manager->searchController().setSearchText(kSearches[i++ % 2]);
    if (!waitForPaint(counter, before)) state.SkipWithError("never repainted");
  }
  state.counters["rows"] = tab.taskListTableViewController()->taskListTableView()->numberOfRows();
  // The manager outlives this benchmark, so the search is cleared for those that follow. The rows
  // are counted before that, while the filter still applies.
  f.manager->searchController().setSearchText(QString());
}

void BM_SearchKeystrokeBareListView(benchmark::State& state) {
  QStringListModel model(Fixture::get().names);
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  // The search texts are in lower case and the names begin with a capital, so a case-sensitive
  // filter would leave no rows.
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QListView view;
  view.setModel(&filter);
  view.resize(150, 425);
  view.show();
  QApplication::processEvents();
  PaintCounter counter(view.viewport());
  int i = 0;
  for (auto _ : state) {
    const int before = counter.paints;
    filter.setFilterFixedString(kSearches[i++ % 2]);
    if (!waitForPaint(counter, before)) state.SkipWithError("never repainted");
  }
  state.counters["rows"] = filter.rowCount();
}

// What every reload and every search refresh starts from: all lists with their tasks.
void BM_StoreReadsAllTaskLists(benchmark::State& state) {
  Fixture& f = Fixture::get();
  for (auto _ : state) benchmark::DoNotOptimize(f.store->objects<TaskList>());
}

void BM_StoreReadsAllTaskListsHeld(benchmark::State& state) {
  Fixture& f = Fixture::get();
  // Keeps one full result alive through the loop, whereas the benchmark above drops each result
  // before the next read. That is the only difference between the two.
  const auto held = f.store->objects<TaskList>();
  for (auto _ : state) benchmark::DoNotOptimize(f.store->objects<TaskList>());
}

// No tab exists here, so the time is that of the search without any view to update or repaint.
void BM_SearchRefreshAlone(benchmark::State& state) {
  Fixture& f = Fixture::get();
  int i = 0;
  for (auto _ : state) f.manager->searchController().setSearchText(kSearches[i++ % 2]);
  f.manager->searchController().setSearchText(QString());
}

BENCHMARK(BM_StoreReadsAllTaskLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReadsAllTaskListsHeld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRefreshAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTasksTab)->Unit(benchmark::kMillisecond);
// The number of rounds is fixed because each one builds and destroys a whole tab, much of it
// outside the measured time.
BENCHMARK(BM_BuildAndShowTasksTab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShowBareListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeTasksTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeBareListView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
