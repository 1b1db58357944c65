/*
 * Turns colon-separated HFS paths into file URLs by comparing the first component with the startup
 * volume's name, which is read from the volume that holds "/".
 */
#include "store/QLFinderURLStuffer.h"

#include "platform/foundation/StrictURL.h"
#include "platform/foundation/Volumes.h"
#include "platform/log/Logger.h"

namespace quillet {

QString QLFinderURLStuffer::volumeNameForPath(const QString& path) {
  QString error;
  const auto name = Volumes::nameForPath(path, &error);
  if (!name) {
    QLOG_ERROR("cannot read the volume name of {}: {}", path, error);
    return QString();
  }
  return *name;
}

std::optional<QUrl> QLFinderURLStuffer::posixURLForHFSPath(const QString& hfsPath) {
  return posixURLForHFSPath(hfsPath, volumeNameForPath(QStringLiteral("/")));
}

std::optional<QUrl> QLFinderURLStuffer::posixURLForHFSPath(const QString& hfsPath, const QString& startupVolumeName) {
  // Every HFS path names its volume, so a volume without a name can match none.
  if (startupVolumeName.isEmpty() || hfsPath.section(QLatin1Char(':'), 0, 0) != startupVolumeName) return std::nullopt;
  // With the startup volume "Disk", "Disk:Docs:a.txt" becomes ":Docs:a.txt" and then
  // "/Docs/a.txt".
  QString path = hfsPath.mid(startupVolumeName.size());
  path.replace(QLatin1Char(':'), QLatin1Char('/'));
  // A path that is only the volume name leaves nothing after the cut and means the root.
  if (path.isEmpty()) path = QStringLiteral("/");
  return StrictURL::fileURLWithPath(path);
}

}  // namespace quillet
