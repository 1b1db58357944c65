// One refresh of the quillet search over 10,000 context notes with 2 KB of note text each, by
// each field alone: application name, document id, note text (with the text cache warm, and
// cold, each file read afresh). Reported in milliseconds per refresh, with the slowest refresh of
// each run as "worst_ms". Beside them, the floor: a bare loop that matches the same 10,000 lower-case
// texts (and document ids) held in a vector, with no store, cache or file behind them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/RTFWriter.h"
#include "store/NoteFileAccess.h"
#include "store/Quillet.h"
#include "store/QuilletsSearchController.h"
#include "store/RecordStore.h"
#include "store/TextMatcher.h"
#include "support/QtBenchMain.h"

namespace {

using namespace quillet;

constexpr int kApps = 500;
constexpr int kDocsPerApp = 20;  // 10,000 quillets
constexpr int kNoteBytes = 2048;

QString appID(int i) { return QStringLiteral("org.example.app%1").arg(i); }
QString docID(int app, int doc) { return QStringLiteral("/home/ann/Documents/project-%1/file-%2.txt").arg(app).arg(doc); }

// About 2 KB of ordinary prose as RTF; one note in a hundred mentions the searched word.
QByteArray noteText(int n) {
  static const QString words = QStringLiteral("Meeting notes about the budget, the schedule and who brings what on Friday. ");
  QString text;
  while (text.size() < kNoteBytes - 300) text += words;
  return RTFWriter::write(AttributedString(text + (n % 100 == 0 ? QStringLiteral("zebra") : QStringLiteral("horse"))));
}

struct Fixture {
  QTemporaryDir home;
  std::shared_ptr<ObjectStore> store;
  NoteFileAccess access;
  NotificationCenter center;

  Fixture() {
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    store = RecordStore::open(home.filePath(QStringLiteral("bench.sqlite")));
    int n = 0;
    store->write([&] {
      for (int a = 0; a < kApps; ++a)
        for (int d = 0; d < kDocsPerApp; ++d) {
          auto q = std::make_shared<Quillet>();
          q->setAppBundleID(appID(a));
          q->setDocID(d == 0 ? appID(a) : docID(a, d));
          store->add(q);
          const QString path = access.noteFilePath(q->appBundleID(), q->docID());
          QDir().mkpath(QFileInfo(path).absolutePath());
          QFile f(path);
          if (f.open(QIODevice::WriteOnly)) f.write(noteText(n++));
        }
    });
  }
  static Fixture& get() {
    static Fixture f;
    return f;
  }
};

// A search with only `field` selected.
std::unique_ptr<QuilletsSearchController> searchBy(std::uint64_t field) {
  auto& f = Fixture::get();
  auto search = std::make_unique<QuilletsSearchController>(f.store, f.center);
  auto menu = search->searchMenu();
  const std::uint64_t bits[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i)
    if (bits[i] != field) menu->actions()[i]->trigger();
  return search;
}

void refreshBy(benchmark::State& state, std::uint64_t field, const QString& text) {
  auto search = searchBy(field);
  search->setSearchText(text);  // the note-text cache is warm from here on
  const size_t expected = search->results().size();
  qint64 worstNs = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.start();
    search->refreshResults();
    worstNs = std::max(worstNs, clock.nsecsElapsed());
    if (search->results().size() != expected) state.SkipWithError("results changed");
  }
  state.counters["results"] = double(expected);
  state.counters["worst_ms"] = double(worstNs) / 1e6;
}

void BM_RefreshByAppName(benchmark::State& s) { refreshBy(s, 1, QStringLiteral("app42")); }
void BM_RefreshByDocID(benchmark::State& s) { refreshBy(s, 2, QStringLiteral("file-7")); }
void BM_RefreshByNoteTextWarm(benchmark::State& s) { refreshBy(s, 4, QStringLiteral("zebra")); }

// Every file read and decoded: the first search of a session.
void BM_RefreshByNoteTextCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto search = searchBy(4);
    state.ResumeTiming();
    search->setSearchText(QStringLiteral("zebra"));
    state.PauseTiming();
    search.reset();
    state.ResumeTiming();
  }
}

// The floor under the scans above: the search's own matching over texts already in memory.
template <class Match>
void bareLoop(benchmark::State& state, const std::vector<QString>& haystacks, Match match) {
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const QString& haystack : haystacks) found += match(haystack);
    benchmark::DoNotOptimize(found);
  }
  state.counters["results"] = double(found);
}

void BM_BareMatchOverNoteTexts(benchmark::State& state) {
  std::vector<QString> texts;
  for (const auto& q : Fixture::get().store->objects<Quillet>()) {
    const auto text = Fixture::get().access.readText(Fixture::get().access.noteFilePath(q->appBundleID(), q->docID()), "bench");
    texts.push_back(text ? text->string().toLower() : QString());
  }
  const TextMatcher matcher(QStringLiteral("zebra"));
  bareLoop(state, texts, [&](const QString& text) { return matcher.isIn(text); });
}

void BM_BareMatchOverDocIDs(benchmark::State& state) {
  std::vector<QString> ids;
  for (const auto& q : Fixture::get().store->objects<Quillet>()) ids.push_back(q->docID().toLower());
  const QString needle = QStringLiteral("file-7");
  bareLoop(state, ids, [&](const QString& id) { return id.contains(needle); });
}

BENCHMARK(BM_RefreshByAppName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshByDocID)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshByNoteTextWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshByNoteTextCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareMatchOverNoteTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMatchOverDocIDs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
