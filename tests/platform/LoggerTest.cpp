/*
 * Checks the text the logging macros produce, first through the test capture and then through a
 * sink handed to the logger as its system destination, and checks how a shared instance is made
 * and swapped for a test. Expected line numbers come from __LINE__ beside the logging calls, so
 * those calls must keep their distance from it. The logger is shared between the tests, so sinks
 * are counted relative to those already there.
 */
#include "platform/log/Logger.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <regex>
#include <spdlog/sinks/base_sink.h>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shared.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Returns the line of its first log call; the other two follow on the next lines.
int writeOneLineOfEachLevel() {
  // Right only while the debug call directly follows: a line put in between shifts all three
  // expected numbers.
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
  // \xc3\xa9 is é in UTF-8, so the info line also shows that a QString is written out as UTF-8.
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
  // The rise of one needs the system destination to be absent at this point; other sinks do not
  // matter.
  const size_t before = Logger::get().sinks().size();
  Logger::addSystemLogDestination();
  Logger::addSystemLogDestination();
  EXPECT_EQ(Logger::get().sinks().size(), before + 1);
  test::LogCapture log;
  QLOG_INFO("still captured");
  EXPECT_TRUE(log.contains("still captured"));
}

// Stands in for syslog: keeps the lines as the destination's own formatter writes them.
class LineSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    // base_sink holds mutex_ while a line is written, so the copy is made under the same lock and
    // cannot meet a half-finished append from a worker.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  // Called by base_sink with mutex_ already held; it must not be locked again here.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    lines_.emplace_back(formatted.data(), formatted.size());
    while (!lines_.back().empty() && lines_.back().back() == '\n') lines_.back().pop_back();
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

class LogOnTheWorker final : public Operation {
 public:
  std::promise<int> line;
  void main() override {
    // Set before the line is logged: whoever waits on the future learns the number, but not yet
    // that the line has been written.
    line.set_value(__LINE__ + 1);
    QLOG_DEBUG("from the worker");
  }
};

TEST(Logger, SystemLogLinesCarryDateThreadLevelFunctionFileAndLine) {
  auto sink = std::make_shared<LineSink>();
  Logger::addSystemLogDestination(sink);
  EXPECT_EQ(Logger::destination("advancedLogger.systemDestination"), sink);

  const int mainLine = __LINE__ + 1;
  QLOG_DEBUG("from the main thread");
  int workerLine = 0;
  {
    OperationQueue queue;
    auto operation = std::make_shared<LogOnTheWorker>();
    auto line = operation->line.get_future();
    queue.addOperation(operation);
    workerLine = line.get();
  }  // joins the worker, so its line has been written
  // The test still holds the sink, so its lines can be read after the logger has let it go.
  Logger::removeDestination(Logger::kSystemDestinationIdentifier);

  const std::vector<std::string> lines = sink->lines();
  ASSERT_EQ(lines.size(), 2u);
  // TestBody is the method the TEST macro generates; "main" is LogOnTheWorker's method, not the
  // program's entry point.
  const struct {
    std::string thread, text, function;
    int line;
  } expected[] = {
      {"main", "from the main thread", "TestBody", mainLine},
      {"operation-queue", "from the worker", "main", workerLine},
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    const std::regex shape(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[)" + expected[i].thread +
                           R"(\] \[debug\] )" + expected[i].text + " \\(" + expected[i].function +
                           ", LoggerTest\\.cpp:" + std::to_string(expected[i].line) + "\\)$");
    EXPECT_TRUE(std::regex_match(lines[i], shape));
    EXPECT_EQ(lines[i].find("advancedLogger"), std::string::npos);
  }
}

// Used by one test only, so no Shared<Counter> exists before it asks for one.
struct Counter {
  int value = 0;
};

TEST(Shared, MadeOnceAndReplaceableForATest) {
  Counter& first = Shared<Counter>::get([] { return new Counter{1}; });
  EXPECT_EQ(&Shared<Counter>::get([] { return new Counter{2}; }), &first);
  Counter mine{7};
  {
    ScopedShared<Counter> scope(mine);
    EXPECT_EQ(Shared<Counter>::get([] { return new Counter{3}; }).value, 7);
  }
  // The end of the scope brings back the first object, with neither the replacement left behind
  // nor a new one made.
  EXPECT_EQ(&Shared<Counter>::get([] { return new Counter{4}; }), &first);
}

}  // namespace
}  // namespace quillet
