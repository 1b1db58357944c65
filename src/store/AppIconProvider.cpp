/*
 * Finds an application's icon by bundle id in the shared registry, with the generic icon as the
 * end of both failing paths.
 */
#include "store/AppIconProvider.h"

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/desktop/WorkspaceIcons.h"

namespace quillet {

QIcon AppIconProvider::iconImagefor(const QString& bundleID) {
  const ApplicationRegistry& registry = ApplicationRegistry::shared();
  if (registry.isInstalled(bundleID)) {
    const QIcon icon = registry.icon(bundleID);
    if (!icon.isNull()) return icon;
  }
  return WorkspaceIcons::genericApplicationIcon();
}

}  // namespace quillet
