/*
 * Checks that log lines carry their level, text and source position, that the system log is
 * attached only once, and that Shared keeps one instance per type which a test can replace for a
 * while. LogCapture collects the lines for comparison.
 */
#include "platform/log/Logger.h"

#include <gtest/gtest.h>

#include "platform/foundation/Shared.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Returns the line of its first log call; the other two follow on the next lines.
int writeOneLineOfEachLevel() {
  // The three calls must directly follow this line and each other, since the test expects the
  // numbers first, first + 1 and first + 2.
  const int first = __LINE__ + 1;
  QLOG_DEBUG("debug {}", 1);
  QLOG_INFO("info {}", QStringLiteral("caf\u00e9"));
  QLOG_ERROR("error {}", 3.5);
  return first;
}

TEST(Logger, EveryLineCarriesFunctionFileAndLine) {
  test::LogCapture log;
  const int firstLine = writeOneLineOfEachLevel();
  ASSERT_EQ(log.lines().size(), 3u);
  const char* levels[] = {"[debug] debug 1", "[info] info caf\xc3\xa9", "[error] error 3.5"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(log.lines()[size_t(i)]);
    const std::string& line = log.lines()[size_t(i)];
    EXPECT_NE(line.find(levels[i]), std::string::npos);
    EXPECT_NE(line.find("(writeOneLineOfEachLevel, LoggerTest.cpp:" + std::to_string(firstLine + i) + ")"),
              std::string::npos);
  }
}

TEST(Logger, TheSystemLogDestinationIsAddedOnce) {
  const size_t before = Logger::get().sinks().size();
  Logger::addSystemLogDestination();
  Logger::addSystemLogDestination();
  EXPECT_EQ(Logger::get().sinks().size(), before + 1);
  test::LogCapture log;
  QLOG_INFO("still captured");
  EXPECT_TRUE(log.contains("still captured"));
}

struct Counter {
  int value = 0;
};

TEST(Shared, MadeOnceAndReplaceableForATest) {
  // Only the first get() runs its factory; the later ones return the same object and leave theirs
  // unused.
  Counter& first = Shared<Counter>::get([] { return new Counter{1}; });
  EXPECT_EQ(&Shared<Counter>::get([] { return new Counter{2}; }), &first);
  Counter mine{7};
  {
    // The override lasts as long as this block, and mine is declared outside so that it outlives
    // it.
    ScopedShared<Counter> scope(mine);
    EXPECT_EQ(Shared<Counter>::get([] { return new Counter{3}; }).value, 7);
  }
  EXPECT_EQ(&Shared<Counter>::get([] { return new Counter{4}; }), &first);
}

}  // namespace
}  // namespace quillet
