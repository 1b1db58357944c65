// Saving a styled note as an RTFD package against a raw durable replace of the same bytes (and an
// in-place write), and the speed of encoding and decoding a 100 KB styled note. Prints the figures at
// the end.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <string>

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
  // Every attribute set below starts as a copy of plain and changes one field, except box, which
  // is filled in from nothing with its own font.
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
  // The range is taken before the piece is appended, so text.size() is still the start of the new
  // run. Swapping the two lines would shift each run past its own text. As each run starts where
  // the last one ended, the runs cover the text without gaps or overlaps.
  auto add = [&](const QString& piece, const TextAttributes& a) {
    runs.push_back({{int(text.size()), int(piece.size())}, a});
    text += piece;
  };
  // The length is tested only between blocks, so the note ends on a whole block and may run
  // somewhat past the limit. What is counted are UTF-16 units of the text, not bytes of the RTF
  // made from it.
  for (int block = 0; text.size() < bytes; ++block) {
    // The sentences rotate so that neighbouring blocks differ: block 0 takes sentences 0 and 1
    // here and 2 further down, block 3 takes 3, 0 and 1.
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
      // The first task of each block gets one box glyph and the other two get the second one. The
      // box is a run of its own, so that its font does not spread to the label.
      add(task == 0 ? QStringLiteral("\"") : QStringLiteral("!"), box);
      // Items are numbered on through the whole note: block 2 writes items 6, 7 and 8.
      add(QStringLiteral(" Send the draft to the team, item %1\n").arg(block * 3 + task), plain);
    }
    // The emoji lies outside the Basic Multilingual Plane, so it takes two QChars, and the run's
    // length counts both.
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

// One folder serves the whole process. It is made on first use and removed when the static is
// destroyed at exit. The package and the raw files all lie in it, so they are measured on the same
// file system.
QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// Built on the first call and kept, so later calls inside a timed loop only return the reference.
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
  // The lambda lets a const static be put together in several steps. It works on a copy, so
  // smallNote() itself stays without the picture.
  static const AttributedString note = [] {
    AttributedString n = smallNote();
    TextAttributes picture;
    // The picture's data is 4096 times the same letter; the save needs bytes to store, not an
    // image that can be shown.
    picture.attachment = Attachment{QStringLiteral("picture.png"), QByteArray(4096, 'p'), 200, 200};
    // An attachment hangs on one placeholder character, whose attributes carry the file.
    n.append(AttributedString(QString(AttributedString::kAttachmentCharacter), picture));
    return n;
  }();
  return note;
}

void BM_SaveRTFDPackage10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Note.rtfd");
  // The path stays the same, so the first round creates the package and later rounds save over it.
  for (auto _ : state) {
    if (!RTFD::write(path, smallNote())) state.SkipWithError("package write failed");
  }
}
// Real time is used because a save spends much of its time waiting for the disk, which CPU time
// would not show.
BENCHMARK(BM_SaveRTFDPackage10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveRTFDPackageNewMembers10KB(benchmark::State& state) {
  const QString path = scratch().filePath("Changing.rtfd");
  bool withPicture = false;
  for (auto _ : state) {
    // Flipped before the write, so the first save has the picture, the second lacks it, and so on
    // in turn.
    withPicture = !withPicture;
    if (!RTFD::write(path, withPicture ? smallNoteWithPicture() : smallNote())) state.SkipWithError("package write failed");
  }
}
BENCHMARK(BM_SaveRTFDPackageNewMembers10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baselines are written here with the system calls themselves, sharing no code with what they
// are compared with, so that a slower (or faster) AtomicWrite cannot move its own yardstick.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  // write() may take fewer bytes than it was offered. If it takes 4,096 of 10,000, p moves on by
  // 4,096 and the next round offers the remaining 5,904. An empty array succeeds without any call.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::size_t(left));
    // An interrupted call wrote nothing, so the same bytes are offered again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too; going on with it could loop forever without progress.
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

// The least a durable replace of a file can do: a temporary file beside it, its data synced, renamed
// over the file, the folder synced.
bool rawDurableReplace(const QByteArray& path, const QByteArray& temporary, const QByteArray& folder,
                       const QByteArray& bytes) {
  // O_EXCL makes the call fail if the temporary file already exists. Each round can create it anew
  // because the rename, or the unlink after a failure, has removed the name.
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The data must be on disk before the rename; otherwise a crash could leave the final name
  // pointing at a file whose contents never arrived. The result is kept rather than returned at
  // once, so that the descriptor still gets closed.
  const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
  // The order of the operands matters: close() runs whatever happened before, and the rename is
  // tried only once the write, the sync and the close have all succeeded. On any failure the old
  // file at path stays as it was.
  if (::close(fd) != 0 || !written || ::rename(temporary.constData(), path.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  // The rename changes the folder, not the file, so the folder has to be synced for the new name
  // to survive a crash. A folder can only be opened for reading, which is enough for fsync.
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // From here on the new file is already in place; false means only that its durability was not
  // confirmed.
  const bool synced = ::fsync(dir) == 0;
  ::close(dir);
  return synced;
}

// Cheaper still and not all-or-nothing: the bytes written over the file where it is, then synced.
bool rawInPlaceWrite(const QByteArray& path, const QByteArray& bytes) {
  // Without O_TRUNC the old contents stay until they are overwritten, so the space already
  // allocated can be used again.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // ftruncate cuts off what a longer old file leaves behind: 10,000 bytes written over 12,000
  // would otherwise keep the last 2,000. It comes before the sync so that the new size is synced
  // as well.
  const bool ok = writeAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fdatasync(fd) == 0;
  // close() stands first so that it runs even when ok is false.
  return ::close(fd) == 0 && ok;
}

// Holds the paths in the encoded form the system calls take, worked out once so that no loop pays
// for it. "Raw.rtf" gets the temporary ".Raw.rtf.tmp" in the same folder, since rename() cannot
// cross file systems.
struct RawPaths {
  explicit RawPaths(const QString& name)
      : path(QFile::encodeName(scratch().filePath(name))),
        temporary(QFile::encodeName(scratch().filePath(QStringLiteral(".") + name + QStringLiteral(".tmp")))),
        folder(QFile::encodeName(scratch().path())) {}
  QByteArray path, temporary, folder;
};

void BM_RawDurableWrite10KB(benchmark::State& state) {
  const RawPaths raw(QStringLiteral("Raw.rtf"));
  // Encoded once, outside the loop, so only the disk work is timed. RTFD::write is handed the note
  // itself in every round.
  const QByteArray bytes = RTFWriter::write(smallNote());
  for (auto _ : state) {
    if (!rawDurableReplace(raw.path, raw.temporary, raw.folder, bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_RawDurableWrite10KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A save and the raw writes taken in turns, so that all see the same disk: other work on the machine
// makes sync times swing by several times from one second to the next. `note(i)` is the note the
// i-th save writes.
void packageBesideRaw(benchmark::State& state, const QString& packageName, const AttributedString& (*note)(std::int64_t)) {
  const QString packagePath = scratch().filePath(packageName);
  const RawPaths raw(QStringLiteral("Turns.rtf"));
  const QByteArray inPlacePath = QFile::encodeName(scratch().filePath(QStringLiteral("InPlace.rtf")));
  // Both raw writes use the bytes of the note without the picture, whichever note the package save
  // is given.
  const QByteArray bytes = RTFWriter::write(smallNote());
  double package = 0;
  double replace = 0;
  double inPlace = 0;
  std::int64_t i = 0;
  for (auto _ : state) {
    // Each reading of the clock ends one step and starts the next, so the three times add up to
    // the round with nothing left between them.
    const auto t0 = std::chrono::steady_clock::now();
    if (!RTFD::write(packagePath, note(i++))) state.SkipWithError("package write failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (!rawDurableReplace(raw.path, raw.temporary, raw.folder, bytes)) state.SkipWithError("write failed");
    const auto t2 = std::chrono::steady_clock::now();
    if (!rawInPlaceWrite(inPlacePath, bytes)) state.SkipWithError("write failed");
    const auto t3 = std::chrono::steady_clock::now();
    package += std::chrono::duration<double>(t1 - t0).count();
    replace += std::chrono::duration<double>(t2 - t1).count();
    inPlace += std::chrono::duration<double>(t3 - t2).count();
  }
  // The totals are in seconds and become microseconds per round: 0.006 s over 3 rounds gives
  // 2,000. The ratio is taken from the totals, so slow rounds weigh more in it than in a mean of
  // ratios. SummaryReporter and main look these counters up by name.
  const double n = double(state.iterations());
  state.counters["package_us"] = package / n * 1e6;
  state.counters["raw_us"] = replace / n * 1e6;
  state.counters["in_place_us"] = inPlace / n * 1e6;
  state.counters["ratio"] = replace > 0 ? package / replace : 0;
}

// Text changed, attachments as they were: nearly every save.
const AttributedString& sameMembers(std::int64_t) { return smallNote(); }
// Every save adds the picture or drops it again, so the package's members change each time.
const AttributedString& changingMembers(std::int64_t i) { return i % 2 ? smallNote() : smallNoteWithPicture(); }

void BM_PackageBesideRaw10KB(benchmark::State& state) { packageBesideRaw(state, QStringLiteral("Turns.rtfd"), sameMembers); }
// The benchmark's own time covers all three writes together, so the summary uses the counters
// instead. The longer minimum time evens out swings in sync times.
BENCHMARK(BM_PackageBesideRaw10KB)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
void BM_PackageNewMembersBesideRaw10KB(benchmark::State& state) {
  packageBesideRaw(state, QStringLiteral("TurnsChanging.rtfd"), changingMembers);
}
BENCHMARK(BM_PackageNewMembersBesideRaw10KB)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_Encode(benchmark::State& state, const AttributedString& (*note)()) {
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray rtf = RTFWriter::write(note());
    bytes += rtf.size();
    benchmark::DoNotOptimize(rtf.constData());
  }
  // Counts bytes of RTF produced, not characters of the note. The library turns the sum into the
  // "bytes_per_second" counter that SummaryReporter reads.
  state.SetBytesProcessed(bytes);
}
BENCHMARK_CAPTURE(BM_Encode, 100KB, largeNote)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Encode, Fragmented100KB, fragmentedLargeNote)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state, const AttributedString& (*note)()) {
  // Encoding happens once before the loop, so only the reader is timed, and every round reads the
  // same input.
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
  // The base class is called first, so the usual console table still appears.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Skips aggregates such as means over repetitions, and runs without iterations, which would
      // divide by zero below.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // If a benchmark is repeated, the later run overwrites the earlier one under the same name.
      Figures& f = figures[run.benchmark_name()];
      f.secondsPerIteration = run.real_accumulated_time / double(run.iterations);
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) f.bytesPerSecond = rate->second;
      for (const char* name : {"package_us", "raw_us", "in_place_us", "ratio"}) {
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
  // Matches by prefix because the library adds suffixes to names, such as "/real_time" after
  // UseRealTime. rfind from position 0 can match only at the start, so "BM_Encode/100KB" does not
  // find the fragmented variant. Null means the benchmark did not run, for instance because of a
  // filter, and its line is then left out.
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
  for (const auto& [prefix, what] : {std::pair{"BM_PackageBesideRaw10KB", "a save of the text alone"},
                                      std::pair{"BM_PackageNewMembersBesideRaw10KB", "a save that adds or drops an attachment"}}) {
    const auto* turns = find(prefix);
    if (!turns || !turns->counters.count("ratio")) continue;
    std::printf("RTFD package save / raw durable replace (10 KB note, %s, taken in turns): %.2fx (target <= 1.5x; "
                "%.0f us vs %.0f us; in-place write + fdatasync %.0f us)\n",
                what, turns->counters.at("ratio"), turns->counters.at("package_us"), turns->counters.at("raw_us"),
                turns->counters.at("in_place_us"));
  }
  // These two figures come from separate runs at different moments, so the disk may have behaved
  // differently for each.
  if (package && raw && raw->secondsPerIteration > 0) {
    std::printf("  (a save of the text alone, measured one after the other: %.2fx; %.0f us vs %.0f us)\n",
                package->secondsPerIteration / raw->secondsPerIteration, package->secondsPerIteration * 1e6,
                raw->secondsPerIteration * 1e6);
  }
  // The divisor is the same raw write as above, whose bytes do not include the picture.
  if (changing && raw && raw->secondsPerIteration > 0) {
    std::printf("  (a save that adds or drops an attachment, measured one after the other: %.2fx, %.0f us)\n",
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
    std::printf("worst case, a style change every 8 characters: encode %.3f ms, %.0f MB/s (target <= 0.5 ms); "
                "decode %.3f ms, %.0f MB/s (target <= 1 ms)\n",
                encodeFragmented->secondsPerIteration * 1e3, encodeFragmented->bytesPerSecond / 1e6,
                decodeFragmented->secondsPerIteration * 1e3, decodeFragmented->bytesPerSecond / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
