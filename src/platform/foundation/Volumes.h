#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillet {

// Names of mounted volumes: the file-system label, which is what a volume is called in a file
// manager's sidebar. The startup volume is the one mounted at "/".
class Volumes {
 public:
  using Lookup = std::function<std::optional<QString>(const QString& path)>;

  // The label of the volume holding `path` (empty when it has none), or no value when the path
  // lies on no volume that can be asked.
  static std::optional<QString> nameForPath(const QString& path, QString* error = nullptr);

  // Tests answer for the machine; nullptr restores the real lookup.
  static void setLookupForTesting(Lookup lookup);
};

// Test helper: every volume lookup answers `name` while it lives.
class ScopedVolumeName {
 public:
  explicit ScopedVolumeName(const QString& name) {
    Volumes::setLookupForTesting([name](const QString&) { return std::optional<QString>(name); });
  }
  ~ScopedVolumeName() { Volumes::setLookupForTesting(nullptr); }
  ScopedVolumeName(const ScopedVolumeName&) = delete;
  ScopedVolumeName& operator=(const ScopedVolumeName&) = delete;
};

}  // namespace quillet
