/*
 * Writes the time stamps that are appended to titles, and cuts them off again for display. now()
 * passes the clock's time through forTime() and formatSeconds(); visibleName() relies on the "<!"
 * that forTime() writes.
 */
#include "store/CreationStamp.h"

#include <charconv>
#include <chrono>

namespace quillet {

QString CreationStamp::formatSeconds(double seconds) {
  // With 15 significant digits, a time with ten digits before the point keeps five after it:
  // 1700000000.123456 becomes 1700000000.12346.
  char buffer[64];
  // to_chars is independent of the locale, unlike printf("%.15g").
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::general, 15);
  QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
  // A whole number such as 1700000000 becomes "1700000000.0".
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
      !text.contains(QLatin1String("nan")))
    text += QLatin1String(".0");
  return text;
}

QString CreationStamp::forTime(double secondsSince1970) {
  return QStringLiteral(" <!") + formatSeconds(secondsSince1970) + QStringLiteral(">");
}

double CreationStamp::currentTime() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

QString CreationStamp::now() { return forTime(currentTime()); }

QString CreationStamp::visibleName(const QString& storedTitle) {
  // "Plan <!1700000000.5>" is cut to "Plan ", and the trimming below removes the stamp's own
  // leading blank.
  const int marker = storedTitle.indexOf(QLatin1String("<!"));
  const QString visible = marker < 0 ? storedTitle : storedTitle.left(marker);
  const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  int begin = 0, end = int(visible.size());
  while (begin < end && isBlank(visible[begin])) ++begin;
  while (end > begin && isBlank(visible[end - 1])) --end;
  return visible.mid(begin, end - begin);
}

}  // namespace quillet
