#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillet {

// One release offered by an update feed.
struct AppcastItem {
  QString title;
  QString dateString;           // the <pubDate> text as the feed has it
  QDateTime date;               // the same, parsed as an RFC 822 date; invalid when it does not parse
  QString itemDescription;      // release notes, usually HTML
  QUrl infoURL;                 // <link>: the release page
  QString versionString;        // the machine version compared against ours
  QString displayVersionString; // the version shown to people
  QUrl fileURL;                 // the enclosure to download
  qint64 contentLength = -1;    // the enclosure's announced size, -1 when not given
  QString mimeType;
  // The enclosure's signatures as the feed gives them (base64), empty when absent. Nothing here can
  // verify them: there is no key to check them with.
  QString edSignature;
  QString dsaSignature;

  bool isSigned() const { return !edSignature.isEmpty() || !dsaSignature.isEmpty(); }
};

// An update feed: an RSS 2.0 channel whose items carry the version fields of the update namespace.
struct Appcast {
  static constexpr const char* kNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";
  // rss, channel, item and a field leave room for some markup inside the field; no feed needs more.
  static constexpr int kMaximumDepth = 32;

  QString title;
  QList<AppcastItem> items;

  // Empty, with `error` set, when the text is not well-formed XML or not an RSS channel.
  static std::optional<Appcast> parse(const QByteArray& xml, QString* error = nullptr);
};

}  // namespace quillet
