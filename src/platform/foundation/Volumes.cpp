/*
 * Asks QStorageInfo which volume holds a path, unless a test has installed a lookup.
 */
#include "platform/foundation/Volumes.h"

#include <QStorageInfo>

namespace quillet {
namespace {

Volumes::Lookup& testLookup() {
  static Volumes::Lookup lookup;
  return lookup;
}

}  // namespace

std::optional<QString> Volumes::nameForPath(const QString& path, QString* error) {
  // An installed lookup answers alone: `error` is not passed to it, so it stays as the caller left
  // it.
  if (testLookup()) return testLookup()(path);
  const QStorageInfo storage(path);
  if (!storage.isValid()) {
    if (error) *error = QStringLiteral("no volume holds %1").arg(path);
    return std::nullopt;
  }
  return storage.name();
}

void Volumes::setLookupForTesting(Lookup lookup) { testLookup() = std::move(lookup); }

}  // namespace quillet
