/*
 * Finds addresses in plain text with a regular expression and, on request, sets them as link
 * attributes at the same offsets; no character is changed, so the ranges found stay valid while
 * links are applied.
 */
#include "notewindow/LinkDetector.h"

#include <QRegularExpression>

namespace quillet {

std::vector<LinkDetector::Link> LinkDetector::linksIn(const QString& text) {
  static const QRegularExpression address(
      QStringLiteral(R"((?<![\w@.])(?:(?:https?|ftp)://|mailto:|www\.)[^\s<>"]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  // Taken off the end of a match one by one: 10 characters captured at offset 4 with a full stop
  // last give the range {4, 9}.
  static const QString closing = QStringLiteral(".,;:!?)]}'");
  std::vector<Link> links;
  for (auto it = address.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QString found = match.captured();
    while (!found.isEmpty() && closing.contains(found.back())) found.chop(1);
    // A scheme alone ("http://", "www.") is not yet an address.
    const QString lower = found.toLower();
    if (lower.endsWith(QLatin1String("://")) || lower == QLatin1String("mailto:") || lower == QLatin1String("www.")) continue;
    // Only the URL gains the prefix; the range below is measured on `found`, the text as typed.
    const QString url = lower.startsWith(QLatin1String("www.")) ? QStringLiteral("http://") + found : found;
    links.push_back({{int(match.capturedStart()), int(found.size())}, url});
  }
  return links;
}

bool LinkDetector::applyLinks(AttributedString& text) {
  bool changed = false;
  const QString& s = text.string();
  for (int i = 0; i < text.length(); ++i) {
    if (s.at(i).isSpace() && text.attributesAt(i).link) {
      text.removeAttribute(AttributeKey::Link, {i, 1});
      changed = true;
    }
  }
  for (const Link& link : linksIn(text.string())) {
    // One character with a different link is enough to relink the whole range; when all agree,
    // nothing is written.
    for (int i = link.range.location; i < link.range.end(); ++i) {
      if (text.attributesAt(i).link == link.url) continue;
      TextAttributes linked;
      linked.link = link.url;
      text.addAttributes(linked, link.range);
      changed = true;
      break;
    }
  }
  return changed;
}

}  // namespace quillet
