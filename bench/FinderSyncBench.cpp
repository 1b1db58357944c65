// The badge modules' two hot paths over a list of 10,000 URLs: answering the file manager's
// requests (100,000 per round, half of them for listed files, each file info remembered for
// redraws as in the file manager), and re-reading the list from the defaults file after a change
// signal, once with an unchanged list and once with a changed one.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <glib-object.h>
#include <plist/plist.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "finder_extension/FinderSync.h"
#include "platform/plist/KeyedURLArchive.h"

namespace {

using quillet::FinderSync;

constexpr int kListed = 10000;
constexpr int kRequests = 100000;

std::string listedURL(int i, int variant = 0) {
  return "file:///home/ann/Documents/project-" + std::to_string(i / 20) + "/file-" + std::to_string(i % 20) +
         (variant ? "-v" + std::to_string(variant) : "") + ".txt";
}

// The group defaults file as the application writes it: a binary dictionary holding the archive.
void writeDefaults(const std::string& path, int variant) {
  std::vector<std::string> urls;
  for (int i = 0; i < kListed; ++i) urls.push_back(listedURL(i, i == 0 ? variant : 0));
  const auto archive = quillet::KeyedURLArchive::encode(urls);
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, FinderSync::finderURLsKey, plist_new_data(archive->data(), archive->size()));
  plist_dict_set_item(dict, "Unrelated", plist_new_string("value"));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(dict, &bytes, &length);
  const std::string temporary = path + ".new";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  std::fwrite(bytes, 1, length, f);
  std::fclose(f);
  std::rename(temporary.c_str(), path.c_str());
  plist_to_bin_free(bytes);
  plist_free(dict);
}

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/quillet-badges-bench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() {
    std::remove((path + "/group.com.quilletapp.plist").c_str());
    rmdir(path.c_str());
  }
  std::string defaults() const { return path + "/group.com.quilletapp.plist"; }
};

FinderSync::Settings settings(const Folder& folder) {
  FinderSync::Settings s;
  s.defaultsPath = folder.defaults();
  s.subscribe = false;
  s.log = [](FinderSync::LogLevel, const std::string&) {};
  return s;
}

void invalidateNothing(GObject*) {}

void BM_BadgeRequests(benchmark::State& state) {
  Folder folder;
  writeDefaults(folder.defaults(), 0);
  FinderSync sync(FinderSync::FileInfoCalls{&invalidateNothing}, settings(folder));
  std::vector<std::string> uris;
  std::vector<GObject*> infos;
  for (int i = 0; i < kRequests; ++i) {
    uris.push_back(i % 2 ? listedURL(i % kListed) : "file:///home/ann/Pictures/photo-" + std::to_string(i) + ".jpg");
    infos.push_back(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
  }
  std::size_t badged = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) badged += !sync.requestBadgeIdentifierForURL(infos[i], uris[i]).empty();
  }
  benchmark::DoNotOptimize(badged);
  // Seconds per request (printed with an SI prefix: "n" is nanoseconds).
  state.counters["per_request"] =
      benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (GObject* info : infos) g_object_unref(info);
}
BENCHMARK(BM_BadgeRequests)->Unit(benchmark::kMillisecond);

void BM_ReReadList(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  Folder folder;
  writeDefaults(folder.defaults(), 0);
  FinderSync sync(FinderSync::FileInfoCalls{&invalidateNothing}, settings(folder));
  int variant = 0;
  for (auto _ : state) {
    if (changing) {
      state.PauseTiming();
      writeDefaults(folder.defaults(), ++variant % 2);
      state.ResumeTiming();
    }
    sync.finderNotesUpdated();
  }
  if (sync.finderNotesURLS().size() != kListed) state.SkipWithError("the list was not read");
}
BENCHMARK(BM_ReReadList)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
