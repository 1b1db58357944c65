#pragma once

#include <initializer_list>
#include <utility>

#include "platform/text/AttributedString.h"

namespace quillet::test {

// An attributed string from (text, attributes) pieces, for expected values.
inline AttributedString styled(std::initializer_list<std::pair<QString, TextAttributes>> pieces) {
  AttributedString result;
  for (const auto& [text, attributes] : pieces) result.append(AttributedString(text, attributes));
  return result;
}

inline TextAttributes withFont(const Font& font) {
  TextAttributes a;
  a.font = font;
  return a;
}

}  // namespace quillet::test
