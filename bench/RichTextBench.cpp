// Saving a styled note as an RTFD package against the raw durable write of the same bytes, and the
// speed of encoding and decoding a 100 KB styled note. Prints the ratios at the end.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

#include "platform/foundation/AtomicWrite.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"

using namespace quillet;

namespace {

// A note of about `bytes` characters: task lines in the box font, bold and italic words, a colour,
// a link, non-ASCII text; roughly what a busy note holds.
AttributedString styledNote(int bytes) {
  const Font body = Font::withFamily("Helvetica", 12);
  const Font box = Font::named("Zereredore-Regular", 12);
  TextAttributes plain;
  plain.font = body;
  TextAttributes bold;
  bold.font = body.withTraits(true, false);
  TextAttributes italic;
  italic.font = body.withTraits(false, true);
  italic.foregroundColor = QColor(200, 30, 40);
  TextAttributes boxes;
  boxes.font = box;
  TextAttributes link = plain;
  link.link = QStringLiteral("https://example.com/page");
  QString text;
  std::vector<AttributedString::Run> runs;
  auto add = [&](const QString& piece, const TextAttributes& a) {
    runs.push_back({{int(text.size()), int(piece.size())}, a});
    text += piece;
  };
  for (int line = 0; text.size() < bytes; ++line) {
    add(line % 3 ? QStringLiteral("! ") : QStringLiteral("\" "), boxes);
    add(QStringLiteral("Buy milk and "), plain);
    add(QStringLiteral("bread"), bold);
    add(QString::fromUtf8(" for the caf\u00e9 \u2192 "), plain);
    add(QStringLiteral("tomorrow"), italic);
    add(QStringLiteral(" see "), plain);
    add(QStringLiteral("the list"), link);
    add(QStringLiteral(" #%1\n").arg(line), plain);
  }
  const AttributedString note = AttributedString::fromRuns(text, std::move(runs));
  return note;
}

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

const AttributedString& smallNote() {
  static const AttributedString note = styledNote(10 * 1024);
  return note;
}

const AttributedString& largeNote() {
  static const AttributedString note = styledNote(100 * 1024);
  return note;
}

void BM_SaveRTFDPackage10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Note.rtfd");
  for (auto _ : state) {
    if (!RTFD::write(path, smallNote())) state.SkipWithError("package write failed");
  }
}
BENCHMARK(BM_SaveRTFDPackage10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawDurableWrite10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Raw.rtf");
  const QByteArray bytes = RTFWriter::write(smallNote());
  for (auto _ : state) {
    if (!AtomicWrite::writeFile(path, bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_RawDurableWrite10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Encode100KB(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray rtf = RTFWriter::write(largeNote());
    bytes += rtf.size();
    benchmark::DoNotOptimize(rtf.constData());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Encode100KB)->Unit(benchmark::kMicrosecond);

void BM_Decode100KB(benchmark::State& state) {
  const QByteArray rtf = RTFWriter::write(largeNote());
  for (auto _ : state) {
    std::optional<AttributedString> s = RTFReader::read(rtf);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
}
BENCHMARK(BM_Decode100KB)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration and its byte rate for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Figures& f = figures[run.benchmark_name()];
      f.secondsPerIteration = run.real_accumulated_time / double(run.iterations);
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) f.bytesPerSecond = rate->second;
    }
  }
  struct Figures {
    double secondsPerIteration = 0;
    double bytesPerSecond = 0;
  };
  std::map<std::string, Figures> figures;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Logger::get().set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto find = [&](const char* prefix) -> const SummaryReporter::Figures* {
    for (const auto& [name, f] : reporter.figures) {
      if (name.rfind(prefix, 0) == 0) return &f;
    }
    return nullptr;
  };
  const auto* package = find("BM_SaveRTFDPackage10KB");
  const auto* raw = find("BM_RawDurableWrite10KB");
  const auto* encode = find("BM_Encode100KB");
  const auto* decode = find("BM_Decode100KB");
  std::printf("\n");
  if (package && raw && raw->secondsPerIteration > 0) {
    std::printf("RTFD package save / raw durable write (10 KB note): %.2fx (target <= 1.5x; %.0f us vs %.0f us)\n",
                package->secondsPerIteration / raw->secondsPerIteration, package->secondsPerIteration * 1e6,
                raw->secondsPerIteration * 1e6);
  }
  if (encode) {
    std::printf("encode 100 KB note: %.3f ms, %.0f MB/s (target < 1 ms)\n", encode->secondsPerIteration * 1e3,
                encode->bytesPerSecond / 1e6);
  }
  if (decode) {
    std::printf("decode 100 KB note: %.3f ms, %.0f MB/s (target < 1 ms)\n", decode->secondsPerIteration * 1e3,
                decode->bytesPerSecond / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
