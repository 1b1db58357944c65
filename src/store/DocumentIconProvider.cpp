/*
 * Picks the icon for a context document in two steps: iconSourceForDocumentPath() decides from the
 * strings alone which kind of icon fits, and iconImageForDocumentPath() fetches the matching
 * image. A new kind therefore needs a case in both.
 */
#include "store/DocumentIconProvider.h"

#include "platform/desktop/WorkspaceIcons.h"
#include "platform/foundation/StrictURL.h"
#include "store/URLtoPathConverter.h"

namespace quillet {

DocumentIconSource DocumentIconProvider::iconSourceForDocumentPath(const QString& docID, const QString& bundleID) {
  using Kind = DocumentIconSource::Kind;
  // Finder ids are HFS paths: a trailing colon marks a folder, and others are converted to a POSIX
  // path first. If the result does not parse, the unconverted id is used as the path.
  if (URLtoPathConverter::isFinderBundleID(bundleID)) {
    if (docID.endsWith(QLatin1Char(':'))) return {Kind::Folder, {}};
    if (const auto url = StrictURL::parse(URLtoPathConverter::posixPathFromHfsPath(docID))) {
      return {Kind::FileAtPath, url->path()};
    }
    return {Kind::FileAtPath, docID};
  }
  // This application's documents get the icon of their type whatever the id says.
  if (bundleID == QLatin1String("com.bohemiancoding.sketch3")) return {Kind::FileType, QStringLiteral("sketch")};
  const auto url = StrictURL::parse(docID);
  if (!url) return {Kind::FileAtPath, docID};
  // An id without "://" is taken as a plain path, and only its extension counts, so the file need
  // not exist.
  if (!url->string().contains(QLatin1String("://"))) return {Kind::FileType, url->pathExtension()};
  const QString scheme = url->scheme().value_or(QString());
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return {Kind::WebLocation, {}};
  if (scheme == QLatin1String("ftp")) return {Kind::FtpLocation, {}};
  // Reached by ids with "://" whose scheme is something else, "file" included, or cannot be
  // determined.
  return {Kind::GenericLocation, {}};
}

QIcon DocumentIconProvider::iconImageForDocumentPath(const QString& docID, const QString& bundleID) {
  using Kind = DocumentIconSource::Kind;
  const DocumentIconSource source = iconSourceForDocumentPath(docID, bundleID);
  switch (source.kind) {
    case Kind::FileAtPath:
      return WorkspaceIcons::iconForFile(source.value);
    case Kind::FileType:
      return WorkspaceIcons::iconForFileType(source.value);
    case Kind::Folder:
      return WorkspaceIcons::folderIcon();
    case Kind::WebLocation:
      return WorkspaceIcons::internetLocationIcon(WorkspaceIcons::InternetLocation::Web);
    case Kind::FtpLocation:
      return WorkspaceIcons::internetLocationIcon(WorkspaceIcons::InternetLocation::Ftp);
    case Kind::GenericLocation:
      break;
  }
  return WorkspaceIcons::internetLocationIcon(WorkspaceIcons::InternetLocation::Generic);
}

}  // namespace quillet
