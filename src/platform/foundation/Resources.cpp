/*
 * Finds the folder of shipped resources and serves images from it through a cache keyed by full
 * file path. Each image request stats the file and decodes it again only when its stamp changed or
 * was not yet settled. The icon is kept in the same cache entry as its image, so replacing the
 * entry discards both together.
 */
#include "platform/foundation/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>

#include "platform/foundation/FileStamp.h"

namespace quillet::Resources {
namespace {

QString& testDirectory() {
  static QString folder;
  return folder;
}

}  // namespace

QString directoryForExecutableFolder(const QString& executableFolder) {
  // For an executable in /usr/bin this gives /usr/share/quillet.
  const QString installed = QDir::cleanPath(executableFolder + QStringLiteral("/../share/quillet"));
  if (QFileInfo(installed).isDir()) return installed;
  return QStringLiteral(QUILLET_SOURCE_RESOURCES);
}

QString directory() {
  if (!testDirectory().isEmpty()) return testDirectory();
  // applicationDirPath needs the application object, so calls made before it exists fall back to
  // the source folder.
  if (QCoreApplication::instance()) return directoryForExecutableFolder(QCoreApplication::applicationDirPath());
  return QStringLiteral(QUILLET_SOURCE_RESOURCES);
}

QString path(const QString& relative) { return directory() + QLatin1Char('/') + relative; }

namespace {

struct Decoded {
  FileStamp stamp;
  bool settled = false;
  QImage image;
  std::optional<QIcon> icon;  // made when first asked for: a pixmap needs the GUI application
};

// The images asked for on every context change (theme arrows, status icons), by file. Main
// thread only, as the widgets that show them.
QHash<QString, Decoded>& decodedImages() {
  static QHash<QString, Decoded> images;
  return images;
}

// Tries .svg before .png. The pointer leads into the hash, so use it before the next lookup, which
// may insert or remove entries.
Decoded* decodedImageNamed(const QString& name) {
  if (name.isEmpty()) return nullptr;
  for (const char* ext : {".svg", ".png"}) {
    const QString file = path(QStringLiteral("images/") + name + QLatin1String(ext));
    const FileStamp stamp = FileStamp::of(file);
    auto known = decodedImages().find(file);
    if (known != decodedImages().end() && known->settled && known->stamp == stamp) {
      // A file that failed to decode is remembered as a null image, so the search moves on to .png
      // without decoding it again.
      if (!known->image.isNull()) return &*known;
      continue;
    }
    if (!stamp.exists() || !QFileInfo(file).isFile()) {
      decodedImages().remove(file);
      continue;
    }
    QImage image(file);
    // Inserting over an old entry also resets its icon, so iconNamed builds a new one from the new
    // image.
    known = decodedImages().insert(file, Decoded{stamp, stamp.isSettled(), image, std::nullopt});
    if (!image.isNull()) return &*known;
  }
  return nullptr;
}

}  // namespace

std::optional<QImage> imageNamed(const QString& name) {
  if (const Decoded* decoded = decodedImageNamed(name)) return decoded->image;
  return std::nullopt;
}

QIcon iconNamed(const QString& name) {
  Decoded* decoded = decodedImageNamed(name);
  if (!decoded) return QIcon();
  if (!decoded->icon) decoded->icon = QIcon(QPixmap::fromImage(decoded->image));
  return *decoded->icon;
}

void setDirectoryForTesting(const QString& folder) { testDirectory() = folder; }

}  // namespace quillet::Resources
