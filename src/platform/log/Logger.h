#pragma once

#include <QString>
#include <QByteArray>
#include <memory>
#include <spdlog/spdlog.h>
#include <fmt/format.h>
#include <string_view>

// QString goes into log lines as UTF-8.
template <>
struct fmt::formatter<QString> : fmt::formatter<std::string_view> {
  auto format(const QString& s, fmt::format_context& ctx) const {
    const QByteArray utf8 = s.toUtf8();
    return fmt::formatter<std::string_view>::format(std::string_view(utf8.constData(), size_t(utf8.size())), ctx);
  }
};

namespace quillet {

// One process-wide logger; every line carries the function, file and line that wrote it.
class Logger {
 public:
  // The identifier the system-log destination is known by; its lines do not show it.
  static constexpr std::string_view kSystemDestinationIdentifier = "advancedLogger.systemDestination";

  static spdlog::logger& get();
  // Adds the system-log destination (syslog) next to standard error, once. Its lines show the date,
  // the writing thread's name, the level, the function, the file and the line, from debug level up.
  // `sink` stands in for syslog (tests); given, it replaces a system destination already there.
  static void addSystemLogDestination(std::shared_ptr<spdlog::sinks::sink> sink = nullptr);
  // The destination added under `identifier`; null when there is none.
  static std::shared_ptr<spdlog::sinks::sink> destination(std::string_view identifier);
  static void removeDestination(std::string_view identifier);
  // The calling thread's name as log lines show it: "main" for the main thread, else the name the
  // thread was given, else its id.
  static std::string currentThreadName();
  // For tests: every line also goes to this callback (level name, formatted line).
  static void setCaptureForTesting(std::function<void(const std::string& level, const std::string& line)> capture);
};

}  // namespace quillet

#define QLOG_AT(level, ...) \
  (::quillet::Logger::get().log(spdlog::source_loc{__FILE__, __LINE__, static_cast<const char*>(__FUNCTION__)}, level, __VA_ARGS__))
#define QLOG_DEBUG(...) QLOG_AT(spdlog::level::debug, __VA_ARGS__)
#define QLOG_INFO(...) QLOG_AT(spdlog::level::info, __VA_ARGS__)
#define QLOG_ERROR(...) QLOG_AT(spdlog::level::err, __VA_ARGS__)
