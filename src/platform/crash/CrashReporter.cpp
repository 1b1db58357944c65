#include "platform/crash/CrashReporter.h"

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/foundation/PrivateFolder.h"
#include "platform/log/Logger.h"

namespace quillet {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAlternateStackBytes = 8 * 1024 * 1024;  // resolving symbols takes room; a stack overflow left none

// What the handler needs, set up before any crash can happen. The report is written through a stream
// opened at start on a stand-in descriptor; the handler creates the file only when there is a crash
// to report, and puts its descriptor in the stand-in's place, so a run without a crash leaves nothing.
FILE* g_report = nullptr;
constexpr size_t kCandidateCount = 10;  // the run's file name, then a few more for a name taken meanwhile
const char* g_candidates[kCandidateCount] = {};
struct sigaction g_previous[kSignalCount];
stack_t g_previousStack;
void* g_stack = nullptr;
std::atomic<bool> g_crashing{false};

const char* signalName(int signo) {
  switch (signo) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGABRT: return "SIGABRT (aborted)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    default: return "an unexpected signal";
  }
}

void* faultingInstruction(void* context) {
#if defined(__x86_64__)
  return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
  (void)context;
  return nullptr;
#endif
}

// Creates the report file, locked while it is written, with system calls only. A name that exists
// is passed over; so is a file that a start sweeping empty leftovers locked first (it goes).
int createReport() {
  for (const char* path : g_candidates) {
    if (!path) break;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
  }
  return -1;
}

void onCrash(int signo, siginfo_t* info, void* context) {
  // A second thread crashing meanwhile waits: the first one ends the process once its report is out.
  if (g_crashing.exchange(true)) {
    for (;;) pause();
  }
  FILE* out = g_report;
  if (out) {
    const int fd = createReport();
    // The lock belongs to the open file, so it stays with the stream's descriptor.
    if (fd < 0 || ::dup2(fd, fileno(out)) < 0) out = nullptr;
    if (fd >= 0) ::close(fd);
  }
  if (out) {
    std::fprintf(out, "Quillet %s crashed with %s, fault address %p, process %ld, at %ld seconds since 1970\n\n",
                 QUILLET_VERSION, signalName(signo), info ? info->si_addr : nullptr, long(getpid()),
                 long(time(nullptr)));
    std::fflush(out);
    backward::StackTrace trace;
    if (void* pc = faultingInstruction(context)) {
      trace.load_from(pc, 64, context, info ? info->si_addr : nullptr);
    } else {
      trace.load_here(64, context, info ? info->si_addr : nullptr);
    }
    backward::Printer printer;
    printer.color_mode = backward::ColorMode::never;
    printer.address = true;
    printer.print(trace, out);
    std::fflush(out);
    fsync(fileno(out));
  }
  // The handler was reset to the default on entry: raised again, the signal ends the process as a
  // crash (core dump, exit status) once this handler returns.
  raise(signo);
}

QString timestampName() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")); }

}  // namespace

CrashReporter::CrashReporter(const QString& storageFolder) : storageFolder_(storageFolder) {}

CrashReporter::~CrashReporter() { stop(); }

QString CrashReporter::folder() const { return storageFolder_ + QLatin1Char('/') + QLatin1String(kFolderName); }

void CrashReporter::sweepFolder() {
  earlierReports_.clear();
  QDir dir(folder());
  const QFileInfoList entries =
      dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.size() > 0) {
      earlierReports_ << entry.absoluteFilePath();
      continue;
    }
    const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Locked: a report being written. Not locked and still empty: left behind, nothing in it.
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_size == 0) ::unlink(path.constData());
    ::close(fd);
  }
  for (const QString& report : earlierReports_) QLOG_INFO("crash report of an earlier run: {}", report);
}

bool CrashReporter::start() {
  if (isRunning()) return true;
  if (g_report) {
    QLOG_ERROR("another crash reporter is already running in this process");
    return false;
  }
  if (!PrivateFolder::make(folder())) {
    QLOG_ERROR("cannot create the crash report folder {}; crashes will not be reported", folder());
    return false;
  }
  if (::access(QFile::encodeName(folder()).constData(), W_OK | X_OK) != 0) {
    QLOG_ERROR("cannot write into the crash report folder {}: {}; crashes will not be reported", folder(),
               std::strerror(errno));
    return false;
  }
  sweepFolder();

  // The names are fixed now: the handler cannot build them while the process is breaking down.
  const QString base = folder() + QLatin1Char('/') + timestampName();
  candidates_.clear();
  for (int attempt = 0; candidates_.size() < kCandidateCount && attempt < 100; ++attempt) {
    const QString path = attempt == 0 ? base + QStringLiteral(".txt") : base + QStringLiteral("-%1.txt").arg(attempt);
    if (!QFileInfo::exists(path)) candidates_.push_back(QFile::encodeName(path));
  }
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  g_report = fd >= 0 && !candidates_.empty() ? ::fdopen(fd, "w") : nullptr;
  if (!g_report) {
    if (fd >= 0) ::close(fd);
    QLOG_ERROR("cannot prepare the crash report of this run; crashes will not be reported");
    candidates_.clear();
    return false;
  }
  static char buffer[BUFSIZ];  // the stream's, so that writing the report allocates nothing for it
  std::setvbuf(g_report, buffer, _IOFBF, sizeof buffer);
  reportPath_ = QFile::decodeName(candidates_.front());
  for (size_t i = 0; i < candidates_.size(); ++i) g_candidates[i] = candidates_[i].constData();
  fd_ = fd;

  if (!g_stack) g_stack = std::malloc(kAlternateStackBytes);
  if (g_stack) {
    stack_t stack{};
    stack.ss_sp = g_stack;
    stack.ss_size = kAlternateStackBytes;
    sigaltstack(&stack, &g_previousStack);
  }
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = &onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigfillset(&action.sa_mask);
    sigaction(kSignals[i], &action, &g_previous[i]);
  }
  return true;
}

void CrashReporter::stop() {
  if (!isRunning()) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  if (g_stack) sigaltstack(&g_previousStack, nullptr);
  std::fclose(g_report);
  g_report = nullptr;
  for (const char*& candidate : g_candidates) candidate = nullptr;
  candidates_.clear();
  fd_ = -1;
}

}  // namespace quillet
