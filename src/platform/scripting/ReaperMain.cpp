// quillet-reaper: the helper that runs a retrieval script's runner for Quillet and ends whatever
// it leaves behind (see ReapedProcess.h). A program of its own, without Qt, so that starting it
// costs an exec of a small file rather than a copy of Quillet.
//
//   quillet-reaper CALLER-PID PROGRAM ARGV0 [ARG...]   (streams 0-2, start report on 3)
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/scripting/ReapedProcess.h"

extern char** environ;

int main(int argc, char** argv) {
  using quillet::kReaperStartReportFd;
  if (argc < 4) return 127;
  char* end = nullptr;
  const long caller = std::strtol(argv[1], &end, 10);
  if (!end || *end != '\0' || caller <= 0) return 127;
  // The program must not keep the report open past its exec: that is how its start is told.
  if (::fcntl(kReaperStartReportFd, F_SETFD, FD_CLOEXEC) != 0) return 127;
  quillet::ReapedLaunch launch;
  launch.path = argv[2];
  launch.argv = argv + 3;
  launch.envp = environ;
  launch.standardInput = 0;
  launch.standardOutput = 1;
  launch.standardError = 2;
  launch.startReport = kReaperStartReportFd;
  quillet::runReaper(launch, pid_t(caller));
}
