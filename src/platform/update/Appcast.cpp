#include "platform/update/Appcast.h"

#include <QXmlStreamReader>

namespace quillet {
namespace {

bool isUpdateNamespace(QStringView uri) { return uri == QLatin1String(Appcast::kNamespace); }

// Whether the document nests elements deeper than `limit`, found in one flat pass before anything
// else reads it.
bool nestsDeeperThan(const QByteArray& bytes, int limit) {
  QXmlStreamReader xml(bytes);
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > limit) return true;
    if (token == QXmlStreamReader::EndElement) --depth;
  }
  return false;
}

// The text of the current element with that of all the elements inside it, read in a loop: Qt's own
// reader recurses once per element, so a deep enough feed would overflow the stack.
QString readAllText(QXmlStreamReader& xml) {
  QString text;
  for (int depth = 1; depth > 0 && !xml.atEnd();) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        text += xml.text();
        break;
      default:
        break;
    }
  }
  return text;
}

void readEnclosure(QXmlStreamReader& xml, AppcastItem& item) {
  const QXmlStreamAttributes a = xml.attributes();
  item.fileURL = QUrl(a.value(QLatin1String("url")).toString().trimmed());
  bool ok = false;
  const qint64 length = a.value(QLatin1String("length")).toLongLong(&ok);
  // A missing, unparsable or negative length becomes -1, which switches off the size comparison in
  // Updater::downloadEnded: "12 MB" gives -1, while "0" stays 0 and is compared.
  item.contentLength = ok && length >= 0 ? length : -1;
  item.mimeType = a.value(QLatin1String("type")).toString();
  const QString ns = QLatin1String(Appcast::kNamespace);
  // Only what no element gave yet: the elements win, wherever they stand.
  if (item.versionString.isEmpty()) item.versionString = a.value(ns, QLatin1String("version")).toString().trimmed();
  if (item.displayVersionString.isEmpty()) {
    item.displayVersionString = a.value(ns, QLatin1String("shortVersionString")).toString().trimmed();
  }
  item.edSignature = a.value(ns, QLatin1String("edSignature")).toString().trimmed();
  item.dsaSignature = a.value(ns, QLatin1String("dsaSignature")).toString().trimmed();
  // Even an empty enclosure has an end tag. Left unread, it would make readNextStartElement in
  // readItem return false, and the rest of the item would be lost.
  xml.skipCurrentElement();
}

AppcastItem readItem(QXmlStreamReader& xml) {
  AppcastItem item;
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (isUpdateNamespace(xml.namespaceUri())) {
      // The element form wins over the enclosure's attributes, whichever comes first.
      if (name == QLatin1String("version")) {
        item.versionString = xml.readElementText().trimmed();
      } else if (name == QLatin1String("shortVersionString")) {
        item.displayVersionString = xml.readElementText().trimmed();
      } else {
        xml.skipCurrentElement();
      }
    } else if (!xml.namespaceUri().isEmpty()) {
      xml.skipCurrentElement();
    } else if (name == QLatin1String("title")) {
      item.title = readAllText(xml).trimmed();
    } else if (name == QLatin1String("pubDate")) {
      item.dateString = xml.readElementText().trimmed();
      item.date = QDateTime::fromString(item.dateString, Qt::RFC2822Date);
    } else if (name == QLatin1String("description")) {
      item.itemDescription = readAllText(xml).trimmed();
    } else if (name == QLatin1String("link")) {
      item.infoURL = QUrl(xml.readElementText().trimmed());
    } else if (name == QLatin1String("enclosure")) {
      readEnclosure(xml, item);
    } else {
      xml.skipCurrentElement();
    }
  }
  return item;
}

}  // namespace

std::optional<Appcast> Appcast::parse(const QByteArray& bytes, QString* error) {
  const auto fail = [&](const QString& why) -> std::optional<Appcast> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (nestsDeeperThan(bytes, kMaximumDepth)) {
    return fail(QStringLiteral("the feed is nested deeper than %1 elements").arg(kMaximumDepth));
  }
  QXmlStreamReader xml(bytes);
  if (!xml.readNextStartElement()) {
    return fail(xml.hasError() ? xml.errorString() : QStringLiteral("the feed is empty"));
  }
  if (xml.name() != QLatin1String("rss") || !xml.namespaceUri().isEmpty()) {
    return fail(QStringLiteral("the feed is not an RSS document (root element <%1>)").arg(xml.name()));
  }
  std::optional<Appcast> feed;
  while (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("channel") || feed) {
      xml.skipCurrentElement();
      continue;
    }
    feed.emplace();
    while (xml.readNextStartElement()) {
      if (!xml.namespaceUri().isEmpty()) {
        xml.skipCurrentElement();
      } else if (xml.name() == QLatin1String("title")) {
        feed->title = readAllText(xml).trimmed();
      } else if (xml.name() == QLatin1String("item")) {
        feed->items.append(readItem(xml));
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  if (xml.hasError()) {
    return fail(QStringLiteral("the feed is not well-formed XML: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
  }
  if (!feed) return fail(QStringLiteral("the feed has no channel"));
  return feed;
}

}  // namespace quillet
