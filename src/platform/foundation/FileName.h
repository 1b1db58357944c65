#pragma once

#include <QString>

namespace quillet {

// Whether `name` can stand as one entry of a folder: not empty, not "." or "..", no "/" and no NUL.
// Says nothing about length; callers that build file names check the bytes themselves.
inline bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

}  // namespace quillet
