#pragma once

#include <QString>

namespace quillet {

// The stamp that makes stored titles and note names unique: " <!", the seconds since 1970 and ">",
// appended directly to the visible text.
class CreationStamp {
 public:
  // " <!1700000000.12346>" for that many seconds.
  static QString forTime(double secondsSince1970);
  // A stamp of this moment.
  static QString now();
  static double currentTime();

  // The number as the stamp writes it: general notation with 15 significant digits, ".0" added
  // when that leaves neither a decimal point nor an exponent.
  static QString formatSeconds(double secondsSince1970);

  // What lists and searches show of a stored title: the text before the first "<!", without
  // leading and trailing blanks and tabs.
  static QString visibleName(const QString& storedTitle);
};

}  // namespace quillet
