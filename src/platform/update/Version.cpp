#include "platform/update/Version.h"

#include <QStringList>
#include <algorithm>

namespace quillet::Version {
namespace {

// The runs of digits, each without leading zeros ("" stands for zero).
QStringList components(const QString& version) {
  QStringList parts;
  QString current;
  bool inNumber = false;
  for (const QChar c : version) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      if (!(c == QLatin1Char('0') && current.isEmpty())) current += c;
      inNumber = true;
    } else if (inNumber) {
      parts << current;
      current.clear();
      inNumber = false;
    }
  }
  if (inNumber) parts << current;
  return parts;
}

int compareNumbers(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

int compare(const QString& a, const QString& b) {
  const QStringList left = components(a);
  const QStringList right = components(b);
  const qsizetype n = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int c = compareNumbers(i < left.size() ? left[i] : QString(), i < right.size() ? right[i] : QString());
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace quillet::Version
