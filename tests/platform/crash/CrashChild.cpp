// Starts a crash reporter on the storage folder given, prints its report path, then ends as asked:
// "segv" and "abort" crash, "exit" returns normally, "wait" holds the reporter until stdin closes.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crash/CrashReporter.h"

namespace {

volatile int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void crashInTheDeepest(const char* how) {
  if (std::strcmp(how, "abort") == 0) std::abort();
  *g_nowhere = 42;
}

[[gnu::noinline]] void crashInTheMiddle(const char* how) {
  crashInTheDeepest(how);
  std::puts("not reached");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  quillet::CrashReporter reporter(QString::fromLocal8Bit(argv[1]));
  if (!reporter.start()) return 3;
  std::printf("%s\n", reporter.reportPath().toLocal8Bit().constData());
  std::fflush(stdout);
  const char* how = argv[2];
  if (std::strcmp(how, "wait") == 0) {
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  if (std::strcmp(how, "exit") == 0) return 0;
  crashInTheMiddle(how);
  return 0;
}
