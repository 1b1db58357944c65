#include "platform/scripting/ReapedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet {
namespace {

// Everything below runs in the forked helper or in the program before its exec: no allocation,
// no locks, only async-signal-safe calls.

volatile sig_atomic_t gProgram = 0;  // the program's process id (and group) once it is forked
volatile sig_atomic_t gStopRequested = 0;

void onStopRequest(int) {
  gStopRequested = 1;
  const pid_t program = gProgram;
  if (program > 0) {
    ::kill(-program, SIGKILL);
    ::kill(program, SIGKILL);  // in case it has not made its group yet
  }
}

void closeRange(unsigned first, unsigned last) {
  if (first > last) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, first, last, 0) == 0) return;
#endif
  long open = ::sysconf(_SC_OPEN_MAX);
  if (open < 0 || open > (1L << 20)) open = 1L << 20;
  for (long fd = first; fd < open && fd <= long(last); ++fd) ::close(int(fd));
}

void reportErrno(int fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t written = ::write(fd, &error, sizeof error);
}

bool moveTo(int fd, int target) { return ::dup2(fd, target) == target; }

void setSignalMask(bool blockAll) {
  sigset_t set;
  blockAll ? sigfillset(&set) : sigemptyset(&set);
  ::sigprocmask(SIG_SETMASK, &set, nullptr);
}

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a stop request interrupts the wait
  ::sigaction(signal, &action, nullptr);
}

bool parseNumber(const char* text, const char* end, long& value) {
  value = 0;
  if (text == end) return false;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
  }
  return true;
}

// The parent of process `pid` (its name in /proc), or -1.
long parentOf(const char* name) {
  char path[64] = "/proc/";
  std::size_t at = 6;
  for (const char* c = name; *c && at < sizeof path - 6; ++c) path[at++] = *c;
  for (const char* c = "/stat"; *c; ++c) path[at++] = *c;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char line[256];
  const ssize_t n = ::read(fd, line, sizeof line);
  ::close(fd);
  if (n <= 0) return -1;
  // "pid (command) state ppid ...": the command may hold anything, so start after its last ")".
  const char* close = nullptr;
  for (const char* c = line; c < line + n; ++c) {
    if (*c == ')') close = c;
  }
  if (!close || close + 4 >= line + n) return -1;
  const char* number = close + 4;  // ") S "
  const char* end = number;
  while (end < line + n && *end >= '0' && *end <= '9') ++end;
  long parent = -1;
  return parseNumber(number, end, parent) ? parent : -1;
}

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Appends the decimal digits of `value` at `at`; the position after them.
std::size_t putNumber(char* path, std::size_t at, long value) {
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) path[at++] = digits[--count];
  return at;
}

// Kills the children the kernel lists for this (single-threaded) process. False when it keeps no
// such list (a kernel built without it).
bool killListedChildren(pid_t self) {
  char path[96] = "/proc/";
  std::size_t at = putNumber(path, 6, self);
  for (const char* c = "/task/"; *c; ++c) path[at++] = *c;
  at = putNumber(path, at, self);
  for (const char* c = "/children"; *c; ++c) path[at++] = *c;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  long pid = -1;  // the number being read, across reads; -1 between numbers
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        pid = (pid < 0 ? 0 : pid * 10) + (buffer[i] - '0');
      } else if (pid >= 0) {
        if (pid > 0) ::kill(pid_t(pid), SIGKILL);
        pid = -1;
      }
    }
  }
  if (pid > 0) ::kill(pid_t(pid), SIGKILL);
  ::close(fd);
  return true;
}

// Kills every child of this process (orphans come back here, as this is a subreaper). False
// when the processes cannot be listed. The kernel's list of this process's children is read
// where there is one: looking through every process costs more the more of them run.
bool killChildren(pid_t self) {
  if (killListedChildren(self)) return true;
  const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  alignas(8) char buffer[8192];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long offset = 0; offset < n;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      const char* end = name;
      while (*end) ++end;
      long pid = 0;
      if (!parseNumber(name, end, pid) || pid <= 0) continue;
      if (parentOf(name) == self) ::kill(pid_t(pid), SIGKILL);
    }
  }
  ::close(dir);
  return true;
}

[[noreturn]] void endEverythingLeft(pid_t program) {
  const pid_t self = ::getpid();
  const struct timespec pause {0, 2'000'000};
  for (;;) {
    // The program's group first; members dying hand their own orphans to us, so go on until the
    // group is gone and no child is left.
    ::kill(-program, SIGKILL);
    const bool listed = killChildren(self);
    pid_t reaped;
    while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    const bool noChildren = reaped < 0 && errno == ECHILD;
    const bool groupGone = ::kill(-program, 0) < 0 && errno == ESRCH;
    if (groupGone && (noChildren || !listed)) ::_exit(0);
    ::nanosleep(&pause, nullptr);
  }
}

[[noreturn]] void runProgram(const ReapedLaunch& launch) {
  setHandler(SIGTERM, SIG_DFL);
  ::setpgid(0, 0);
  if (!moveTo(launch.standardInput, 0) || !moveTo(launch.standardOutput, 1) || !moveTo(launch.standardError, 2)) {
    reportErrno(launch.startReport);
    ::_exit(127);
  }
  // The program gets its three streams and none of this process's other files.
  closeRange(3, unsigned(launch.startReport) - 1);
  closeRange(unsigned(launch.startReport) + 1, ~0U);
  setSignalMask(false);
  ::execve(launch.path, launch.argv, launch.envp);
  reportErrno(launch.startReport);
  ::_exit(127);
}

}  // namespace

[[noreturn]] void runReaper(const ReapedLaunch& launch, pid_t caller) {
  // This process's handlers are not the helper's: defaults everywhere, and SIGTERM as the stop.
  setSignalMask(true);
  for (int signal = 1; signal < NSIG; ++signal) setHandler(signal, SIG_DFL);
  setHandler(SIGTERM, onStopRequest);
  // A group of its own, so that signals meant for the caller's group (a terminal's ^C) leave the
  // helper alone to do its work.
  ::setpgid(0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != caller) gStopRequested = 1;  // the caller died before the line above

  const pid_t program = ::fork();
  if (program < 0) {
    reportErrno(launch.startReport);
    ::_exit(127);
  }
  if (program == 0) runProgram(launch);
  ::setpgid(program, program);  // whichever of the two calls comes first makes the group
  gProgram = program;
  // The streams must close when the program's processes are gone, so the helper keeps no copy
  // (the helper program has them as its own 0, 1 and 2).
  for (int fd : {launch.standardInput, launch.standardOutput, launch.standardError}) ::close(fd);
  closeRange(3, ~0U);
  setSignalMask(false);
  if (gStopRequested) onStopRequest(SIGTERM);

  for (;;) {
    const pid_t ended = ::waitpid(-1, nullptr, 0);
    if (ended == program || (ended < 0 && errno == ECHILD)) break;
    // An orphan that ended, or a stop request (the program is being killed): wait on.
  }
  endEverythingLeft(program);
}

namespace {

// Starts the helper program; its process id, or -1 (with errno) when it could not be started.
pid_t spawnReaper(const ReapedLaunch& launch, pid_t caller) {
  std::vector<std::string> numbers{std::to_string(caller)};
  std::vector<char*> argv{const_cast<char*>(launch.reaper), numbers[0].data(), const_cast<char*>(launch.path)};
  for (char* const* argument = launch.argv; *argument; ++argument) argv.push_back(*argument);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The sources are all above 2 (see startReaped), so each is still itself when it is moved.
  posix_spawn_file_actions_adddup2(&actions, launch.standardInput, 0);
  posix_spawn_file_actions_adddup2(&actions, launch.standardOutput, 1);
  posix_spawn_file_actions_adddup2(&actions, launch.standardError, 2);
  posix_spawn_file_actions_adddup2(&actions, launch.startReport, kReaperStartReportFd);
  // Blocked until the helper has set its handlers, as in the forked helper.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t helper = -1;
  const int error = ::posix_spawn(&helper, launch.reaper, &actions, &attributes, argv.data(), launch.envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return helper;
}

}  // namespace

pid_t startReaped(const ReapedLaunch& launch) {
  for (int fd : {launch.standardInput, launch.standardOutput, launch.standardError, launch.startReport}) {
    if (fd < 3) {
      errno = EBADF;
      return -1;
    }
  }
  const pid_t caller = ::getpid();
  if (launch.reaper && launch.reaper[0]) {
    const pid_t helper = spawnReaper(launch, caller);
    if (helper > 0) return helper;
  }
  const pid_t helper = ::fork();
  if (helper == 0) runReaper(launch, caller);
  return helper;
}

}  // namespace quillet
