#pragma once

#include <QIcon>
#include <QString>

namespace quillet {

class AppIconProvider {
 public:
  AppIconProvider() = delete;

  // The installed application's icon; the generic application icon when it is not installed
  // or has no icon that can be found.
  static QIcon iconImagefor(const QString& bundleID);
};

}  // namespace quillet
