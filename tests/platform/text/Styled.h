/*
 * Builds expected values for tests: attributes describes one run, and styled appends such runs in
 * order.
 */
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

// A colour or link left out stays unset, which is different from a default colour or an empty link
// when runs are compared.
inline TextAttributes attributes(std::optional<Font> font, std::optional<QColor> color = {},
                                 std::optional<QString> link = {}) {
  TextAttributes a;
  a.font = font;
  a.foregroundColor = color;
  a.link = link;
  return a;
}

}  // namespace quillet::test
