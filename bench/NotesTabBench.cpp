// The Notes tab with 10,000 free-standing notes: showing the tab until its list is painted, and
// one keystroke in the search until the list is painted again (names searched; "Note 4" and
// "Note 42" in turn). The baselines paint a bare QListView of 10,000 plain strings, shown and
// filtered the same way. Figures are in milliseconds per operation.
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include "browser/NotesTableViewController.h"
#include "browser/NotesViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/CreationStamp.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"
#include "store/RecordStore.h"
#include "support/QtBenchMain.h"
#include "widgets/DeletableTableView.h"

namespace quillet {
namespace {

// Measures painting by calling repaint() on a list's viewport, which paints before it returns, so
// no wait for the event loop is timed. The tab benchmarks share one set of stored notes, built on
// first use and kept until the program ends; what one of them changes in the manager's search
// stays for the next. The show benchmarks make a new view in each iteration, while the filter
// benchmarks keep one view and change its text.
constexpr int kNotes = 10000;

// The time rises by one with i, and the same i gives the same name again, which lets the set-up
// find the last note's path after the loop.
QString nameOf(int i) { return QStringLiteral("Note %1").arg(i) + CreationStamp::forTime(1700000000.0 + i); }

struct NotesTab {
  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("bench.notes"), dir.filePath("config")};
  std::unique_ptr<NoteManager> manager;

  NotesTab() {
    auto store = RecordStore::open(dir.filePath("notes.sqlite"));
    store->write([&] {
      for (int i = 0; i < kNotes; ++i) {
        auto note = std::make_shared<Note>();
        note->setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        note->setName(nameOf(i));
        // Taken from the clock as the notes are added, not from the time in the name, so the dates
        // follow the order of i.
        note->setCreationDate(QDateTime::currentDateTime());
        store->add(note);
      }
    });
    NoteManager::Collaborators c;
    c.store = store;
    c.defaults = &defaults;
    c.center = &center;
    manager = std::make_unique<NoteManager>(c);
    // The newest note, selected when the tab appears, has a text.
    manager->createNotesFolderIfNeeded();
    RTFD::write(*manager->notePath(nameOf(kNotes - 1)), AttributedString(QStringLiteral("A short note.")));
  }
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static spares later calls the 10,000 inserts and keeps them out of the timed loops.
NotesTab& notesTab() {
  static NotesTab tab;
  return tab;
}

void BM_ShowNotesTabToFirstPaint(benchmark::State& state) {
  NotesTab& data = notesTab();
  for (auto _ : state) {
    state.PauseTiming();
    auto tab = std::make_unique<NotesViewController>(*data.manager, data.center);
    tab->resize(720, 425);
    state.ResumeTiming();
    tab->show();
    // Paints only a visible widget, so it must follow show().
    tab->notesTableViewController()->notesTableView()->viewport()->repaint();
    state.PauseTiming();
    if (tab->notesTableViewController()->notesTableView()->numberOfRows() != kNotes) state.SkipWithError("not listed");
    tab.reset();
    // Handles leftover events while the clock is stopped, so that they do not run in the next
    // iteration's timed part.
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_SearchKeystrokeToRepaint(benchmark::State& state) {
  NotesTab& data = notesTab();
  NotesViewController tab(*data.manager, data.center);
  tab.resize(720, 425);
  tab.show();
  QApplication::processEvents();
  QWidget* list = tab.notesTableViewController()->notesTableView()->viewport();
  NoteSearchController& search = data.manager->searchController();
  QAction noteField;  // names only: searching note texts is another benchmark's
  noteField.setCheckable(true);
  // A checkable action starts unchecked, and that is the state handed to the filter here.
  search.filterNote(&noteField);
  int i = 0;
  for (auto _ : state) {
    // Even i searches "Note 42" and odd i "Note 4", so each pass sets a different text from the
    // one before.
    search.setSearchText((i++ % 2) ? QStringLiteral("Note 4") : QStringLiteral("Note 42"));
    list->repaint();
  }
  // The search controller belongs to the shared manager: a text left here would still be set when
  // another tab is made from it.
  search.setSearchText(QString());
}

QStringList plainStrings() {
  QStringList strings;
  for (int i = kNotes - 1; i >= 0; --i) strings << QStringLiteral("Note %1").arg(i);
  return strings;
}

void BM_BaselineShowListViewToFirstPaint(benchmark::State& state) {
  const QStringList strings = plainStrings();
  for (auto _ : state) {
    state.PauseTiming();
    QStringListModel model;
    auto view = std::make_unique<QListView>();
    // Lets the view measure one item and not all 10,000.
    view->setUniformItemSizes(true);
    view->resize(150, 400);
    state.ResumeTiming();
    model.setStringList(strings);
    view->setModel(&model);
    view->show();
    view->viewport()->repaint();
    state.PauseTiming();
    // The view goes before the model it points to, which lives until the end of the body.
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_BaselineFilterListViewToRepaint(benchmark::State& state) {
  QStringListModel model(plainStrings());
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&filter);
  view.resize(150, 400);
  view.show();
  QApplication::processEvents();
  int i = 0;
  for (auto _ : state) {
    // Matches anywhere in the string: "Note 4" leaves 1,111 rows (4, 40-49, 400-499 and
    // 4000-4999), "Note 42" leaves 111.
    filter.setFilterFixedString((i++ % 2) ? QStringLiteral("Note 4") : QStringLiteral("Note 42"));
    view.viewport()->repaint();
  }
}

}  // namespace
}  // namespace quillet

BENCHMARK(quillet::BM_ShowNotesTabToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(quillet::BM_SearchKeystrokeToRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(quillet::BM_BaselineShowListViewToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(quillet::BM_BaselineFilterListViewToRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
