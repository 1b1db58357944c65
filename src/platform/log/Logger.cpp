/*
 * Builds the one spdlog logger on first use, with two sinks: coloured standard error, and a
 * capture sink that passes finished lines to a test's callback or drops them when there is none.
 * Syslog can join later as a third.
 */
#include "platform/log/Logger.h"

#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <syslog.h>

namespace quillet {
namespace {

constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e [%l] %v (%!, %s:%#)";

using CaptureFn = std::function<void(const std::string&, const std::string&)>;

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Runs while base_sink holds its mutex, so a callback must not log: it would wait for itself.
  CaptureFn capture;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!capture) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // The formatter ends each line with a line break, which the callback does not get.
    std::string line(formatted.data(), formatted.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const auto name = spdlog::level::to_string_view(msg.level);
    capture(std::string(name.data(), name.size()), line);
  }
  void flush_() override {}
};

std::shared_ptr<CaptureSink>& captureSink() {
  static auto sink = std::make_shared<CaptureSink>();
  return sink;
}

}  // namespace

spdlog::logger& Logger::get() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto l = std::make_shared<spdlog::logger>("quillet", spdlog::sinks_init_list{console, captureSink()});
    // Reaches only the sinks present now; one added later needs its own pattern.
    l->set_pattern(kPattern);
    l->set_level(spdlog::level::debug);
    l->flush_on(spdlog::level::info);
    return l;
  }();
  return *logger;
}

void Logger::addSystemLogDestination() {
  auto& l = get();
  for (const auto& sink : l.sinks()) {
    // A second call finds the sink and returns, so no line reaches syslog twice.
    if (std::dynamic_pointer_cast<spdlog::sinks::syslog_sink_mt>(sink)) return;
  }
  auto sys = std::make_shared<spdlog::sinks::syslog_sink_mt>("quillet", LOG_PID, LOG_USER, true);
  // No time in this pattern, since syslog stamps its entries itself.
  sys->set_pattern("[%l] %v (%!, %s:%#)");
  l.sinks().push_back(sys);
}

void Logger::setCaptureForTesting(CaptureFn capture) {
  get();
  captureSink()->capture = std::move(capture);
}

}  // namespace quillet
