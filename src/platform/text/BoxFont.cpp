/*
 * Finds the task-box font file and hands it to Qt at most once per process; registerFont gets the
 * path from filePath and takes an empty one as failure.
 */
#include "platform/text/BoxFont.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

#include "platform/foundation/Resources.h"
#include "platform/log/Logger.h"

namespace quillet::BoxFont {

QString filePath() {
  const QString relative = QStringLiteral("fonts/Zereredore.ttf");
  const QStringList candidates{Resources::path(relative),
                               QStringLiteral(QUILLET_BUILD_RESOURCES) + QLatin1Char('/') + relative};
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

bool registerFont() {
  // The initialiser runs on the first call only, and a failure is kept as well: a font file that
  // turns up later is not tried until the next start.
  static const bool registered = [] {
    const QString path = filePath();
    if (path.isEmpty()) {
      QLOG_ERROR("the task-box font is missing from {}", Resources::directory());
      return false;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(kFamily))) {
      QLOG_ERROR("cannot load the task-box font from {}", path);
      return false;
    }
    return true;
  }();
  return registered;
}

}  // namespace quillet::BoxFont
