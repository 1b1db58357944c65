/*
 * Parses URL text by cutting pieces off a shrinking remainder: fragment, scheme, authority, query,
 * then path. Each piece is checked against its own set of characters while still escaped, and only
 * then are user, host and path percent-decoded. A failed check ends the parse with no value, so a
 * half-filled URL is not returned.
 */
#include "platform/foundation/StrictURL.h"

#include <QDir>
#include <QFileInfo>

namespace quillet {
namespace {

// These tests compare ASCII ranges because QChar's own letter and digit tests also accept other
// scripts.
bool isAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHex(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isUnreserved(QChar c) { return isAlpha(c) || isDigit(c) || QStringView(u"-_.!~*'()").contains(c); }

// True when every character of `text` is unreserved, one of `extra`, or a complete "%hh" escape.
bool allowed(QStringView text, QStringView extra) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'%') {
      // Both hex digits must be present: "%41" passes, while "%4" at the end of the text is
      // refused.
      if (i + 2 >= text.size()) return false;
      if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!isUnreserved(c) && !extra.contains(c)) return false;
  }
  return true;
}

constexpr QStringView kUricExtra = u";/?:@&=+$,";   // reserved characters: a query, fragment or opaque part
constexpr QStringView kPathExtra = u":@&=+$,;/";    // pchar, parameters and segment separators
constexpr QStringView kUserExtra = u";:&=+$,";
constexpr QStringView kHostExtra = u";&=+$,";

// Percent-decodes `text`; no value when the bytes are not UTF-8.
std::optional<QString> decoded(const QString& text) {
  if (!text.contains(u'%')) return text;
  const QByteArray bytes = QByteArray::fromPercentEncoding(text.toLatin1());
  QString result = QString::fromUtf8(bytes);
  // fromUtf8 replaces bad bytes instead of failing, so the result is encoded again and compared.
  // "%FF" decodes to U+FFFD, which encodes to three other bytes, hence no value; parse then keeps
  // the escaped text.
  if (result.toUtf8() != bytes) return std::nullopt;
  return result;
}

}  // namespace

// The scan stops at the first character a scheme cannot hold, so "a/b:c" has no scheme prefix
// although it contains a colon.
bool StrictURL::hasSchemePrefix(const QString& text) {
  if (text.isEmpty() || !isAlpha(text[0])) return false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u':') return true;
    if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

std::optional<StrictURL> StrictURL::parse(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  StrictURL url;
  url.string_ = text;
  QString rest = text;

  // The fragment goes first, so a "?", "/" or "@" inside it cannot be taken for a delimiter later.
  // A second "#" lands in the fragment and is refused there.
  const qsizetype hash = rest.indexOf(u'#');
  if (hash >= 0) {
    const QString fragment = rest.mid(hash + 1);
    if (!allowed(fragment, kUricExtra)) return std::nullopt;
    url.fragment_ = fragment;
    rest.truncate(hash);
  }

  if (hasSchemePrefix(rest)) {
    const qsizetype colon = rest.indexOf(u':');
    url.scheme_ = rest.left(colon);
    rest = rest.mid(colon + 1);
    if (!rest.startsWith(u'/')) {
      // An opaque URL ("mailto:ann@example.org"): no authority, path or query of its own.
      if (!allowed(rest, kUricExtra)) return std::nullopt;
      return url;
    }
  }

  if (rest.startsWith(QLatin1String("//"))) {
    qsizetype end = 2;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?') ++end;
    // In "//ann@host:80/x" the authority is "ann@host:80" and the remainder becomes "/x".
    QString authority = rest.mid(2, end - 2);
    rest = rest.mid(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
      const QString user = authority.left(at);
      if (!allowed(user, kUserExtra)) return std::nullopt;
      url.user_ = decoded(user).value_or(user);
      authority = authority.mid(at + 1);
    }
    QString host;
    QString port;
    // Brackets are handled apart because the colons of an IPv6 address would look like the port
    // separator. "[::1]:80" gives host "::1" and port "80".
    if (authority.startsWith(u'[')) {
      const qsizetype close = authority.indexOf(u']');
      if (close < 0) return std::nullopt;
      host = authority.mid(1, close - 1);
      for (QChar c : host) {
        if (!isHex(c) && c != u':' && c != u'.') return std::nullopt;
      }
      const QString after = authority.mid(close + 1);
      if (!after.isEmpty() && !after.startsWith(u':')) return std::nullopt;
      port = after.mid(1);
    } else {
      const qsizetype colon = authority.indexOf(u':');
      host = colon >= 0 ? authority.left(colon) : authority;
      port = colon >= 0 ? authority.mid(colon + 1) : QString();
      if (!allowed(host, kHostExtra)) return std::nullopt;
    }
    // toInt alone would accept a sign, as in "+80", so the digits are checked first. A number too
    // large for int then fails in toInt, and an empty port, as in "//host:", leaves port_ unset.
    for (QChar c : port) {
      if (!isDigit(c)) return std::nullopt;
    }
    if (!port.isEmpty()) {
      bool ok = false;
      const int number = port.toInt(&ok);
      if (!ok) return std::nullopt;
      url.port_ = number;
    }
    if (!host.isEmpty()) url.host_ = decoded(host).value_or(host);
  }

  const qsizetype question = rest.indexOf(u'?');
  QString path = question >= 0 ? rest.left(question) : rest;
  if (question >= 0) {
    const QString query = rest.mid(question + 1);
    if (!allowed(query, kUricExtra)) return std::nullopt;
    url.query_ = query;
  }
  if (!allowed(path, kPathExtra)) return std::nullopt;
  // One slash is removed, and before decoding: "/a/" becomes "/a", while "/a%2F" keeps the slash
  // that its escape stands for.
  if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  url.path_ = decoded(path).value_or(path);
  return url;
}

QString StrictURL::pathExtension() const {
  const QString name = path_.mid(path_.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot does not start an extension: ".profile" gives nothing, "a.tar.gz" gives "gz".
  return dot > 0 ? name.mid(dot + 1) : QString();
}

std::optional<QUrl> StrictURL::fileURLWithPath(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) return std::nullopt;
  QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
  // This looks at the disk, so the same path gives a different URL once a folder exists there.
  if (!absolute.endsWith(u'/') && QFileInfo(absolute).isDir()) absolute += u'/';
  return QUrl::fromLocalFile(absolute);
}

}  // namespace quillet
