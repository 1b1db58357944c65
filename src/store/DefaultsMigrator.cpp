/*
 * Replaces the application's stored preferences with those of the older domain and then sets a
 * flag. The flag is written but not consulted here, so callers must check it themselves: a second
 * call would put the older values over newer ones.
 */
#include "store/DefaultsMigrator.h"

#include <QFileInfo>

#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"

namespace quillet {

DefaultsMigrator::DefaultsMigrator(UserDefaults& defaults) : defaults_(defaults) {
  defaults_.registerDefaults({{QLatin1String(DefaultsKeys::hasMigratedTorvanDefaults), false}});
}

DefaultsMigrator::DefaultsMigrator() : DefaultsMigrator(UserDefaults::standard()) {}

DefaultsMigrator& DefaultsMigrator::shared() {
  return Shared<DefaultsMigrator>::get([] { return new DefaultsMigrator; });
}

bool DefaultsMigrator::migrateTorvanDefaults() {
  const QString folder = QFileInfo(defaults_.filePath()).absolutePath();
  // An unreadable domain is logged by the reader and reads as none.
  const auto older = UserDefaults::persistentDomain(QLatin1String(kOlderDomain), folder);
  if (!older) {
    QLOG_INFO("no older defaults domain {} to take over", kOlderDomain);
    return false;
  }
  // The loop walks this separate map while keys are removed from the defaults. With a and b stored
  // and b and c in the older domain, a is removed, b overwritten and c added.
  const QVariantMap current = defaults_.persistentValues();
  for (auto it = current.cbegin(); it != current.cend(); ++it)
    if (!older->contains(it.key())) defaults_.removeObject(it.key());
  for (auto it = older->cbegin(); it != older->cend(); ++it) defaults_.setObject(it.key(), it.value());
  // Set after the copying, so that neither the removal nor an older value under the same key can
  // undo it.
  defaults_.setBool(QLatin1String(DefaultsKeys::hasMigratedTorvanDefaults), true);
  QLOG_INFO("took over {} preferences of {}", older->size(), kOlderDomain);
  return true;
}

}  // namespace quillet
