#include "store/URLtoPathConverter.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <mutex>

#include "platform/foundation/StrictURL.h"
#include "platform/log/Logger.h"
#include "store/QLFinderURLStuffer.h"

namespace quillet {
namespace {

// Escapes what may not stand literally in a URL path; ":" from a "/" inside an HFS name stays.
QString escapedPathComponent(const QString& component) {
  // toPercentEncoding() would turn "/" into "%2F", so callers swap it for ":" first: the HFS name
  // "a b/c" arrives as "a b:c" and leaves as "a%20b:c".
  return QString::fromLatin1(QUrl::toPercentEncoding(component, QByteArrayLiteral("!$&'()*+,;=:@~")));
}

// Works in a single pass, so the "%" of an escape just written is not escaped again: "a%#" gives
// "a%25%23".
QString escapedLiterals(const QString& docID) {
  QString escaped;
  escaped.reserve(docID.size());
  for (QChar c : docID) {
    if (c == u'%') escaped += QLatin1String("%25");
    else if (c == u'#') escaped += QLatin1String("%23");
    else if (c == u'?') escaped += QLatin1String("%3F");
    else escaped += c;
  }
  return escaped;
}

// Every save and load of a note asks for its location, many times a keystroke: an id that is no
// URL is worth one line, not one per keystroke.
void logUnparsableOnce(const QString& docID) {
  static std::mutex mutex;
  static QSet<QString> logged;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (logged.contains(docID)) return;
    logged.insert(docID);
  }
  QLOG_ERROR("couldn't make a url from the docID!!!!!");
}

}  // namespace

bool URLtoPathConverter::isFinderBundleID(const QString& bundleID) {
  return bundleID == QLatin1String(kFinderBundleID) || bundleID == QLatin1String(kPathFinderBundleID);
}

bool URLtoPathConverter::isURLWithDocID(const QString& docID) {
  const auto url = StrictURL::parse(docID);
  return url && url->scheme() && !url->scheme()->isEmpty();
}

QString URLtoPathConverter::posixPathFromHfsPath(const QString& hfsPath) {
  return posixPathFromHfsPath(hfsPath, QLFinderURLStuffer::volumeNameForPath(QStringLiteral("/")));
}

QString URLtoPathConverter::posixPathFromHfsPath(const QString& hfsPath, const QString& startupVolumeName) {
  if (hfsPath.isEmpty()) return QString();
  QStringList components = hfsPath.split(QLatin1Char(':'));
  // A trailing colon only says "folder", and the result is a folder anyway.
  if (components.size() > 1 && components.last().isEmpty()) components.removeLast();
  QStringList posix;
  bool relative = false;
  if (components.size() > 1 && components.first().isEmpty()) {
    relative = true;  // ":Documents:" is relative to the current folder
    components.removeFirst();
  } else if (components.size() == 1) {
    relative = true;  // a bare name
  } else {
    const QString volume = components.takeFirst();
    // With no known startup name, each volume goes under "Volumes". Given the startup volume "HD",
    // "HD:Users:a" gives "/Users/a/" and "Backup:Docs" gives "/Volumes/Backup/Docs/".
    if (startupVolumeName.isEmpty() || volume != startupVolumeName) {
      posix << QStringLiteral("Volumes") << escapedPathComponent(QString(volume).replace(u'/', u':'));
    }
  }
  for (const QString& component : components) {
    // An empty component comes from "::", so "Backup:A::B" gives "/Volumes/Backup/A/../B/"; the
    // ".." is left unresolved.
    if (component.isEmpty()) posix << QStringLiteral("..");
    else posix << escapedPathComponent(QString(component).replace(u'/', u':'));
  }
  QString path = posix.join(QLatin1Char('/'));
  if (!relative) path.prepend(QLatin1Char('/'));
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString URLtoPathConverter::hierarchalStringFor(const QString& bundleID, const QString& docID) {
  const bool literal = !isFinderBundleID(bundleID) && !StrictURL::hasSchemePrefix(docID);
  const auto url = StrictURL::parse(literal ? escapedLiterals(docID) : docID);
  if (!url) {
    logUnparsableOnce(docID);
    return docID;
  }
  // Stored files depend on every detail here, the port written as "Optional(<port>)" included.
  const QString portText = url->port() ? QStringLiteral("Optional(%1)").arg(*url->port()) : QString();
  QStringList parts;
  if (url->scheme()) parts << *url->scheme();
  if (url->host()) parts << *url->host();
  parts << portText << url->path();
  if (url->query()) parts << *url->query();
  QString result;
  for (const QString& part : parts) {
    result += part;
    const bool slash = url->host() ? !part.isEmpty() && part != *url->host() : !part.isEmpty();
    if (slash) result += QLatin1Char('/');
  }
  return result + QStringLiteral(" Note");
}

}  // namespace quillet
