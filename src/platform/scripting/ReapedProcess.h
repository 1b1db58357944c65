#pragma once

#include <sys/types.h>

namespace quillet {

// Starts a program under a reaper of its own: a forked helper that is a child subreaper, runs
// the program in a process group of its own, and once the program has ended (or the helper was
// sent SIGTERM, which kills the program's group at once) ends every process the program left
// behind, also those that left its group or session, before it exits itself. So nothing a
// program starts outlives it, and the caller has only the helper to wait for. If this process
// dies, the helper is sent SIGTERM too.
//
// The helper is, where one is named, a small program of its own (quillet-reaper) started with
// posix_spawn: a fork of this large process would have the kernel copy its page tables twice
// per run (for the helper, and again for the program it forks), which costs more than the
// script itself. Without one, or when it cannot be started, the helper is a fork of this process.
//
// Everything is prepared by the caller: after fork only async-signal-safe calls are made.
struct ReapedLaunch {
  const char* path = nullptr;        // the program, as execve takes it
  char* const* argv = nullptr;       // null-terminated
  char* const* envp = nullptr;       // null-terminated
  int standardInput = -1;            // the program's three streams
  int standardOutput = -1;
  int standardError = -1;
  int startReport = -1;              // write end, close-on-exec: gets the errno of a failed exec
  const char* reaper = nullptr;      // the helper program, or null for a fork of this process
};

// The helper's process id, or -1 (with errno) when it could not be forked. The descriptors of
// `launch` stay open in this process; the caller closes them.
pid_t startReaped(const ReapedLaunch& launch);

// The helper's work, in the process that is to be the helper: `caller` is the process it
// serves. Used by the helper program, whose streams and start report are already in place.
[[noreturn]] void runReaper(const ReapedLaunch& launch, pid_t caller);

// How the helper program is told what to run: its arguments are the caller's process id, the
// program's path and the program's own arguments; the program's streams are its 0, 1 and 2,
// and the start report its descriptor 3.
inline constexpr int kReaperStartReportFd = 3;

}  // namespace quillet
