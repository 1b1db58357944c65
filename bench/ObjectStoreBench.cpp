// The lookup of one context note by its (application, document) pair with 10,000 notes stored,
// and the creation of one note record, beside a bare SQLite point query on the same file.
#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

#include "store/Quillet.h"
#include "store/RecordStore.h"

namespace {

using namespace quillet;

// Compares the object store's lookup with plain SQLite on one database, filled once and shared by
// the benchmarks. Both readers step through the same sequence of pairs, so their times can be
// divided by each other. Creation adds records to that database and, being registered last,
// normally runs after the readers. A custom reporter keeps the times while they are printed, and
// main works out the ratio at the end.
constexpr int kApps = 500;
constexpr int kDocsPerApp = 20;  // 10,000 quillets

QString appID(int i) { return QStringLiteral("org.example.app%1").arg(i); }
// The project number repeats the application's index, so a path belongs to one application only.
QString docID(int app, int doc) { return QStringLiteral("/home/ann/Documents/project-%1/file-%2.txt").arg(app).arg(doc); }

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<ObjectStore> store;
  Fixture() {
    store = RecordStore::open(dir.path() + QStringLiteral("/") + QLatin1String(ObjectStore::kDefaultFileName));
    store->write([&] {
      for (int a = 0; a < kApps; ++a)
        for (int d = 0; d < kDocsPerApp; ++d) {
          auto q = std::make_shared<Quillet>();
          q->setAppBundleID(appID(a));
          q->setDocID(d == 0 ? appID(a) : docID(a, d));
          store->add(q);
        }
    });
  }
  static Fixture& get() {
    // Built on the first call, before that benchmark's timed loop starts.
    static Fixture f;
    return f;
  }
};

void BM_QuilletLookup(benchmark::State& state) {
  auto& store = *Fixture::get().store;
  int i = 0;
  for (auto _ : state) {
    // 7919 leaves 419 modulo 500, so neighbouring i land on distant applications: i = 0, 1, 2
    // gives (0, 1), (419, 2), (338, 3). d stays within 1 to 19 and leaves out document 0, whose
    // docID is the application's own id.
    const int a = (i * 7919) % kApps, d = 1 + (i % (kDocsPerApp - 1));
    ++i;
    auto found = store.objects<Quillet>(Query().where("appBundleID", appID(a)).where("docID", docID(a, d)));
    if (found.size() != 1) state.SkipWithError("lookup missed");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_QuilletLookup)->Unit(benchmark::kMicrosecond);

void BM_BareSQLitePointQuery(benchmark::State& state) {
  SQLite::Database db(Fixture::get().store->path().toStdString(), SQLite::OPEN_READONLY);
  // Prepared once, outside the loop, so an iteration pays for binding and stepping but not for
  // parsing the SQL.
  SQLite::Statement st(db,
                       "SELECT _oid, docID, themeName, filePath, appBundleID FROM Quillet"
                       " WHERE appBundleID__canon = ? AND docID__canon = ?");
  int i = 0;
  for (auto _ : state) {
    const int a = (i * 7919) % kApps, d = 1 + (i % (kDocsPerApp - 1));
    ++i;
    // Must come before the binds: SQLite rejects new values for a statement that has been stepped
    // and not reset.
    st.reset();
    st.bind(1, appID(a).toStdString());
    st.bind(2, docID(a, d).toStdString());
    int rows = 0;
    // Stepping to the end reveals a duplicate as well as a missing row.
    while (st.executeStep()) {
      benchmark::DoNotOptimize(st.getColumn(1).getText());
      benchmark::DoNotOptimize(st.getColumn(4).getText());
      ++rows;
    }
    if (rows != 1) state.SkipWithError("point query missed");
  }
}
BENCHMARK(BM_BareSQLitePointQuery)->Unit(benchmark::kMicrosecond);

void BM_QuilletCreation(benchmark::State& state) {
  auto& store = *Fixture::get().store;
  int i = 0;
  for (auto _ : state) {
    auto q = std::make_shared<Quillet>();
    const bool ok = store.write([&] {
      // This id is none of app0 to app499, so the new records do not match the lookups, which
      // expect exactly one.
      q->setAppBundleID(QStringLiteral("org.example.new"));
      q->setDocID(QStringLiteral("/home/ann/new-%1.txt").arg(i++));
      store.add(q);
    });
    if (!ok) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_QuilletCreation)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run so that the ratio can be printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Times come in the unit a benchmark was registered with, here microseconds; a later run of
    // the same name replaces the earlier one.
    for (const Run& r : runs) microseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.microseconds;
  // A filter on the command line can leave any of these out, so each is checked before use. The
  // keys must equal the registered names.
  const auto lookup = t.find("BM_QuilletLookup"), bare = t.find("BM_BareSQLitePointQuery"),
             create = t.find("BM_QuilletCreation");
  if (lookup != t.end() && bare != t.end() && bare->second > 0) {
    std::printf("\nWith %d quillets stored:\n", kApps * kDocsPerApp);
    std::printf("  lookup of one (application, document) pair: %.2f us\n", lookup->second);
    std::printf("  bare SQLite point query:                    %.2f us\n", bare->second);
    std::printf("  ratio lookup / bare: %.2fx (target: within 5x)\n", lookup->second / bare->second);
  }
  if (create != t.end()) std::printf("  creation of one record (one write transaction): %.2f us\n", create->second);
  benchmark::Shutdown();
  return 0;
}
