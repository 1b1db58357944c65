#pragma once

#include <QString>
#include <vector>

#include "platform/text/AttributedString.h"

namespace quillet {

// Finds the web and mail addresses in typed text, so the editor can make them links as it goes.
class LinkDetector {
 public:
  struct Link {
    TextRange range;
    QString url;
    friend bool operator==(const Link&, const Link&) = default;
  };

  LinkDetector() = delete;

  // Addresses starting "http://", "https://", "ftp://", "mailto:" or "www." (which gets "http://"),
  // up to the next blank; closing punctuation at the end belongs to the sentence, not the address.
  static std::vector<Link> linksIn(const QString& text);

  // `text` with every detected address linked to its URL and links taken off blanks (typing after
  // a link must not stretch it over the next word). Returns false when nothing needed to change.
  static bool applyLinks(AttributedString& text);
};

}  // namespace quillet
