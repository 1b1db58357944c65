#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>

namespace quillet::Resources {

// The folder of shipped resources: <prefix>/share/quillet when installed, else the source tree's
// resources/ when running from the build tree.
QString directory();
// The same choice for an executable living in `executableFolder`.
QString directoryForExecutableFolder(const QString& executableFolder);
// A path inside it (whether or not it exists).
QString path(const QString& relative);
// An image by name from images/ ("name.svg" or "name.png"), like imageNamed:. Decoded once and
// kept while its file stays as it was.
std::optional<QImage> imageNamed(const QString& name);
// The same image as an icon, one object per image: its drawings at each size are made once.
// A null icon when there is no such image.
QIcon iconNamed(const QString& name);

// For tests: resources come from `folder` instead; an empty folder restores the normal choice.
void setDirectoryForTesting(const QString& folder);

class ScopedDirectory {
 public:
  explicit ScopedDirectory(const QString& folder) { setDirectoryForTesting(folder); }
  ~ScopedDirectory() { setDirectoryForTesting(QString()); }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;
};

}  // namespace quillet::Resources
