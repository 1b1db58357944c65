#pragma once

#include <QString>
#include <QStringView>

namespace quillet {

// Whether a fixed text occurs in another, unit for unit: the same answer as a case-sensitive
// QString::contains, found faster in long texts by testing eight places at once (sixteen with
// AVX2) for the first and the last unit of the text sought.
class TextMatcher {
 public:
  explicit TextMatcher(QStringView needle) : needle_(needle.toString()) {}

  // An empty needle occurs everywhere, as with QString::contains.
  bool isIn(QStringView haystack) const;

 private:
  QString needle_;
};

}  // namespace quillet
