#include "store/AppNameProvider.h"

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/FileName.h"

namespace quillet {
namespace {

std::optional<QString> usableFolderName(QString name) {
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  name.replace(QChar(0), QLatin1Char('-'));
  if (!isPlainFileName(name)) return std::nullopt;
  return name;
}

}  // namespace

QString AppNameProvider::folderSafeName(const QString& name, const QString& fallback, const QString& bundleID) {
  for (const QString& candidate : {name, fallback, bundleID}) {
    if (auto usable = usableFolderName(candidate)) return *usable;
  }
  return QStringLiteral("-");
}

QString AppNameProvider::displayNameForBundleID(const QString& bundleID) {
  const QString fallback = bundleID.section(QLatin1Char('.'), -1);
  const auto entry = ApplicationRegistry::shared().entry(bundleID);
  const QString name = entry && !entry->name.isEmpty() ? entry->name : fallback;
  return folderSafeName(name, fallback, bundleID);
}

}  // namespace quillet
