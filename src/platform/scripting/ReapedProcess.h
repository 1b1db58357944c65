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
// Everything is prepared by the caller: after fork only async-signal-safe calls are made.
struct ReapedLaunch {
  const char* path = nullptr;        // the program, as execve takes it
  char* const* argv = nullptr;       // null-terminated
  char* const* envp = nullptr;       // null-terminated
  int standardInput = -1;            // the program's three streams
  int standardOutput = -1;
  int standardError = -1;
  int startReport = -1;              // write end, close-on-exec: gets the errno of a failed exec
};

// The helper's process id, or -1 (with errno) when it could not be forked. The descriptors of
// `launch` stay open in this process; the caller closes them.
pid_t startReaped(const ReapedLaunch& launch);

}  // namespace quillet
