#include "platform/log/Logger.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <syslog.h>

namespace quillet {
namespace {

constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e [%l] %v (%!, %s:%#)";
// %N: the writing thread's name.
constexpr const char* kSystemPattern = "%Y-%m-%d %H:%M:%S.%e [%N] [%l] %v (%!, %s:%#)";

class ThreadNameFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg&, const std::tm&, spdlog::memory_buf_t& dest) override {
    const std::string name = Logger::currentThreadName();
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<ThreadNameFlag>(); }
};

// The destinations added by identifier, beside the logger's own two sinks.
std::map<std::string, std::shared_ptr<spdlog::sinks::sink>, std::less<>>& destinations() {
  static std::map<std::string, std::shared_ptr<spdlog::sinks::sink>, std::less<>> added;
  return added;
}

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

void Logger::addSystemLogDestination(std::shared_ptr<spdlog::sinks::sink> sink) {
  if (!sink && destination(kSystemDestinationIdentifier)) return;
  removeDestination(kSystemDestinationIdentifier);
  if (!sink) sink = std::make_shared<spdlog::sinks::syslog_sink_mt>("quillet", LOG_PID, LOG_USER, true);
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  formatter->add_flag<ThreadNameFlag>('N').set_pattern(kSystemPattern);
  sink->set_formatter(std::move(formatter));
  sink->set_level(spdlog::level::debug);
  get().sinks().push_back(sink);
  destinations().emplace(std::string(kSystemDestinationIdentifier), std::move(sink));
}

std::shared_ptr<spdlog::sinks::sink> Logger::destination(std::string_view identifier) {
  const auto found = destinations().find(identifier);
  return found == destinations().end() ? nullptr : found->second;
}

void Logger::removeDestination(std::string_view identifier) {
  const auto found = destinations().find(identifier);
  if (found == destinations().end()) return;
  auto& sinks = get().sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), found->second), sinks.end());
  destinations().erase(found);
}

std::string Logger::currentThreadName() {
  const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
  if (tid == ::getpid()) return "main";
  char name[16] = {};
  if (::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && name[0] != '\0') return name;
  return std::to_string(tid);
}

void Logger::setCaptureForTesting(CaptureFn capture) {
  get();
  captureSink()->capture = std::move(capture);
}

}  // namespace quillet
