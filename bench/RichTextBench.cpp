// Saving a styled note as an RTFD package against the raw durable write of the same bytes, and the
// speed of encoding and decoding a 100 KB styled note. Prints the ratios at the end.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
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

// A note of about `bytes` characters as people write them: paragraphs of prose with a bold word and
// an italic phrase, now and then a link, bullet lists, task lists with their boxes in the box font, a
// line of text outside ASCII. About one change of style every 50 characters.
AttributedString styledNote(int bytes) {
  const Font body = Font::withFamily("Helvetica", 12);
  const QColor ink(34, 34, 34);
  TextAttributes plain;
  plain.font = body;
  plain.foregroundColor = ink;
  TextAttributes bold = plain;
  bold.font = body.withTraits(true, false);
  TextAttributes italic = plain;
  italic.font = body.withTraits(false, true);
  TextAttributes link = plain;
  link.link = QStringLiteral("https://example.com/minutes/2024/planning");
  TextAttributes box;
  box.font = Font::named("Zereredore-Regular", 12);
  box.foregroundColor = ink;
  const QString sentences[] = {
      QStringLiteral("We went through the list of open questions and agreed to keep the first release small. "),
      QStringLiteral("The printer on the second floor still jams when it is asked for double-sided copies. "),
      QStringLiteral("Anna will write to the supplier before Friday and ask for the revised quote in writing. "),
      QStringLiteral("Nothing else came up, so the meeting ended early and everyone went back to work. "),
  };
  QString text;
  std::vector<AttributedString::Run> runs;
  auto add = [&](const QString& piece, const TextAttributes& a) {
    runs.push_back({{int(text.size()), int(piece.size())}, a});
    text += piece;
  };
  for (int block = 0; text.size() < bytes; ++block) {
    add(sentences[block % 4] + sentences[(block + 1) % 4], plain);
    add(QStringLiteral("Important:"), bold);
    add(QStringLiteral(" the budget is fixed, "), plain);
    add(QStringLiteral("whatever the others say"), italic);
    add(QStringLiteral(". ") + sentences[(block + 2) % 4], plain);
    if (block % 3 == 0) {
      add(QStringLiteral("The minutes are "), plain);
      add(QStringLiteral("on the wiki"), link);
      add(QStringLiteral("."), plain);
    }
    add(QStringLiteral("\n\u2022 call the caretaker about the heating\n\u2022 book the room for the 14th\n"
                       "\u2022 bring the projector back\n"), plain);
    for (int task = 0; task < 3; ++task) {
      add(task == 0 ? QStringLiteral("\"") : QStringLiteral("!"), box);
      add(QStringLiteral(" Send the draft to the team, item %1\n").arg(block * 3 + task), plain);
    }
    add(QString::fromUtf8("Caf\u00e9 at 10:00 \u2192 Z\u00fcrich, \u00e0 bient\u00f4t \U0001F600\n\n"), plain);
  }
  return AttributedString::fromRuns(text, std::move(runs));
}

// The worst case we know of: a change of style every 8 characters and a link on every line.
AttributedString fragmentedNote(int bytes) {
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

const AttributedString& fragmentedLargeNote() {
  static const AttributedString note = fragmentedNote(100 * 1024);
  return note;
}

// The same note, once with a picture and once without: every save changes the package's members,
// so the whole package is replaced.
const AttributedString& smallNoteWithPicture() {
  static const AttributedString note = [] {
    AttributedString n = smallNote();
    TextAttributes picture;
    picture.attachment = Attachment{QStringLiteral("picture.png"), QByteArray(4096, 'p'), 200, 200};
    n.append(AttributedString(QString(AttributedString::kAttachmentCharacter), picture));
    return n;
  }();
  return note;
}

void BM_SaveRTFDPackage10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Note.rtfd");
  for (auto _ : state) {
    if (!RTFD::write(path, smallNote())) state.SkipWithError("package write failed");
  }
}
BENCHMARK(BM_SaveRTFDPackage10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveRTFDPackageNewMembers10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Changing.rtfd");
  bool withPicture = false;
  for (auto _ : state) {
    withPicture = !withPicture;
    if (!RTFD::write(path, withPicture ? smallNoteWithPicture() : smallNote())) state.SkipWithError("package write failed");
  }
}
BENCHMARK(BM_SaveRTFDPackageNewMembers10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawDurableWrite10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Raw.rtf");
  const QByteArray bytes = RTFWriter::write(smallNote());
  for (auto _ : state) {
    if (!AtomicWrite::writeFile(path, bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_RawDurableWrite10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two writes taken in turns, so that both see the same disk: other work on the machine makes
// sync times swing by several times from one second to the next.
void BM_PackageBesideRaw10KB(benchmark::State& state) {
  const QString packagePath = scratch().filePath("Turns.rtfd");
  const QString rawPath = scratch().filePath("Turns.rtf");
  const QByteArray bytes = RTFWriter::write(smallNote());
  double package = 0;
  double raw = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!RTFD::write(packagePath, smallNote())) state.SkipWithError("package write failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (!AtomicWrite::writeFile(rawPath, bytes)) state.SkipWithError("write failed");
    const auto t2 = std::chrono::steady_clock::now();
    package += std::chrono::duration<double>(t1 - t0).count();
    raw += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["package_us"] = package / double(state.iterations()) * 1e6;
  state.counters["raw_us"] = raw / double(state.iterations()) * 1e6;
  state.counters["ratio"] = raw > 0 ? package / raw : 0;
}
BENCHMARK(BM_PackageBesideRaw10KB)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_Encode(benchmark::State& state, const AttributedString& (*note)()) {
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray rtf = RTFWriter::write(note());
    bytes += rtf.size();
    benchmark::DoNotOptimize(rtf.constData());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK_CAPTURE(BM_Encode, 100KB, largeNote)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Encode, Fragmented100KB, fragmentedLargeNote)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state, const AttributedString& (*note)()) {
  const QByteArray rtf = RTFWriter::write(note());
  for (auto _ : state) {
    std::optional<AttributedString> s = RTFReader::read(rtf);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
}
BENCHMARK_CAPTURE(BM_Decode, 100KB, largeNote)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, Fragmented100KB, fragmentedLargeNote)->Unit(benchmark::kMicrosecond);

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
      for (const char* name : {"package_us", "raw_us", "ratio"}) {
        const auto it = run.counters.find(name);
        if (it != run.counters.end()) f.counters[name] = it->second;
      }
    }
  }
  struct Figures {
    double secondsPerIteration = 0;
    double bytesPerSecond = 0;
    std::map<std::string, double> counters;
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
  const auto* encode = find("BM_Encode/100KB");
  const auto* decode = find("BM_Decode/100KB");
  const auto* changing = find("BM_SaveRTFDPackageNewMembers10KB");
  const auto* encodeFragmented = find("BM_Encode/Fragmented100KB");
  const auto* decodeFragmented = find("BM_Decode/Fragmented100KB");
  std::printf("\n");
  const auto* turns = find("BM_PackageBesideRaw10KB");
  if (turns && turns->counters.count("ratio")) {
    std::printf("RTFD package save / raw durable write (10 KB note, taken in turns): %.2fx (target <= 1.5x; %.0f us vs %.0f us)\n",
                turns->counters.at("ratio"), turns->counters.at("package_us"), turns->counters.at("raw_us"));
  }
  if (package && raw && raw->secondsPerIteration > 0) {
    std::printf("  (the same, measured one after the other: %.2fx; %.0f us vs %.0f us)\n",
                package->secondsPerIteration / raw->secondsPerIteration, package->secondsPerIteration * 1e6,
                raw->secondsPerIteration * 1e6);
  }
  if (changing && raw && raw->secondsPerIteration > 0) {
    std::printf("  (a save that adds or drops an attachment, whole package replaced: %.2fx, %.0f us)\n",
                changing->secondsPerIteration / raw->secondsPerIteration, changing->secondsPerIteration * 1e6);
  }
  if (encode) {
    std::printf("encode 100 KB note: %.3f ms, %.0f MB/s (target < 1 ms)\n", encode->secondsPerIteration * 1e3,
                encode->bytesPerSecond / 1e6);
  }
  if (decode) {
    std::printf("decode 100 KB note: %.3f ms, %.0f MB/s (target < 1 ms)\n", decode->secondsPerIteration * 1e3,
                decode->bytesPerSecond / 1e6);
  }
  if (encodeFragmented && decodeFragmented) {
    std::printf("  (worst case, a style change every 8 characters: encode %.3f ms, %.0f MB/s; decode %.3f ms, %.0f MB/s)\n",
                encodeFragmented->secondsPerIteration * 1e3, encodeFragmented->bytesPerSecond / 1e6,
                decodeFragmented->secondsPerIteration * 1e3, decodeFragmented->bytesPerSecond / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
