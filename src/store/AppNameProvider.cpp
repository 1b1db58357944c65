/*
 * Maps bundle ids to folder names and back. Both directions use displayNameOf(), so they agree on
 * every substitution, and the way back compares the names of all registered applications one by
 * one.
 */
#include "store/AppNameProvider.h"

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/FileName.h"

namespace quillet {
namespace {

// Replacement comes before the check, so "a/b" is kept as "a-b" instead of being refused.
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

namespace {

QString displayNameOf(const QString& bundleID, const std::optional<DesktopEntry>& entry) {
  // "org.example.Editor" gives "Editor", and an id without dots gives itself. An id ending in a
  // dot gives an empty string here, which leaves the whole id as the next candidate.
  const QString fallback = bundleID.section(QLatin1Char('.'), -1);
  const QString name = entry && !entry->name.isEmpty() ? entry->name : fallback;
  return AppNameProvider::folderSafeName(name, fallback, bundleID);
}

}  // namespace

QString AppNameProvider::displayNameForBundleID(const QString& bundleID) {
  return displayNameOf(bundleID, ApplicationRegistry::shared().entry(bundleID));
}

QStringList AppNameProvider::bundleIDsForFolderName(const QString& folderName) {
  QStringList ids;
  for (const DesktopEntry& e : ApplicationRegistry::shared().applications())
    if (displayNameOf(e.id, e) == folderName) ids << e.id;
  return ids;
}

}  // namespace quillet
