// The badge list's stored form for 100,000 URLs: making the archive the application stores on
// every change of the list, reading it back, and beside them the least any writer of those bytes
// does, a copy of the finished archive into a new buffer.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plist/KeyedURLArchive.h"

namespace {

using quillet::KeyedURLArchive;

constexpr int kURLs = 100000;

const std::vector<std::string>& urls() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    out.reserve(kURLs);
    for (int i = 0; i < kURLs; ++i) {
      out.push_back("file:///home/ann/Documents/Project%20" + std::to_string(i / 50) + "/notes-" + std::to_string(i) +
                    (i % 7 == 0 ? "/" : ".txt"));
    }
    return out;
  }();
  return list;
}

void BM_Encode(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto archive = KeyedURLArchive::encode(urls());
    if (!archive) {
      state.SkipWithError("the list was not archived");
      return;
    }
    bytes = archive->size();
    benchmark::DoNotOptimize(archive->data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_CopyArchiveBytes(benchmark::State& state) {
  const std::string archive = *KeyedURLArchive::encode(urls());
  for (auto _ : state) {
    std::string copy;
    copy.resize(archive.size());
    std::memcpy(copy.data(), archive.data(), archive.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyArchiveBytes)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  const std::string archive = *KeyedURLArchive::encode(urls());
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    if (!KeyedURLArchive::decodeEach(archive, [&count](std::string_view) { ++count; })) {
      state.SkipWithError("the list was not read back");
      return;
    }
  }
  if (count != kURLs) state.SkipWithError("the list read back is not the list written");
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
