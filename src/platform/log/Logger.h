#pragma once

#include <QString>
#include <QByteArray>
#include <spdlog/spdlog.h>
#include <fmt/format.h>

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
  static spdlog::logger& get();
  // Adds the system-log destination (syslog) next to standard error.
  static void addSystemLogDestination();
  // For tests: every line also goes to this callback (level name, formatted line).
  static void setCaptureForTesting(std::function<void(const std::string& level, const std::string& line)> capture);
};

}  // namespace quillet

#define QLOG_AT(level, ...) \
  (::quillet::Logger::get().log(spdlog::source_loc{__FILE__, __LINE__, static_cast<const char*>(__FUNCTION__)}, level, __VA_ARGS__))
#define QLOG_DEBUG(...) QLOG_AT(spdlog::level::debug, __VA_ARGS__)
#define QLOG_INFO(...) QLOG_AT(spdlog::level::info, __VA_ARGS__)
#define QLOG_ERROR(...) QLOG_AT(spdlog::level::err, __VA_ARGS__)
