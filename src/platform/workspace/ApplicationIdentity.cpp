#include "platform/workspace/ApplicationIdentity.h"

#include "platform/desktop/ApplicationRegistry.h"

namespace quillet::ApplicationIdentity {
namespace {

bool isSafeChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
         u == '-';
}

}  // namespace

QString safeID(const QString& id) {
  if (id.size() > kMaxLength) return {};
  QString safe;
  safe.reserve(id.size());
  for (QChar c : id) safe += isSafeChar(c) ? c : QLatin1Char('_');
  int dots = 0;
  while (dots < safe.size() && safe.at(dots) == QLatin1Char('.')) ++dots;
  safe.remove(0, dots);
  // Nothing but punctuation left says nothing about the application.
  bool meaningful = false;
  for (QChar c : safe) meaningful = meaningful || c.isLetterOrNumber();
  return meaningful ? safe : QString();
}

bool isSafeID(const QString& id) { return !id.isEmpty() && safeID(id) == id; }

QString resolve(const WindowIdentity& window, const ApplicationRegistry& registry) {
  const auto installed = [&](const QString& id) { return isSafeID(id) && registry.isInstalled(id); };
  if (installed(window.gtkApplicationID)) return window.gtkApplicationID;
  if (auto e = registry.entryForStartupWMClass(window.wmClass); e && isSafeID(e->id)) return e->id;
  for (const QString& name : {window.wmClass, window.wmInstance}) {
    if (installed(name)) return name;
    if (installed(name.toLower())) return name.toLower();
  }
  if (auto e = registry.entryForExecutable(window.executable); e && isSafeID(e->id)) return e->id;
  return safeID(window.wmClass);
}

}  // namespace quillet::ApplicationIdentity
