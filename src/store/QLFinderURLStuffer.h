#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quillet {

// Finder paths turned into file URLs for the badge list.
class QLFinderURLStuffer {
 public:
  QLFinderURLStuffer() = delete;

  // The name of the volume holding `path`; the empty string when it cannot be found (logged).
  static QString volumeNameForPath(const QString& path);

  // The file URL of an HFS path's item on the startup volume; no value for a path on another
  // volume, or when the startup volume has no name.
  static std::optional<QUrl> posixURLForHFSPath(const QString& hfsPath);
  static std::optional<QUrl> posixURLForHFSPath(const QString& hfsPath, const QString& startupVolumeName);
};

}  // namespace quillet
