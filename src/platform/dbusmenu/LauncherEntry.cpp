/*
 * Tells the desktop's docks about the application's menu by broadcasting a D-Bus signal. Setting a
 * quicklist exports the menu first and then announces it, so the path in the signal already leads
 * to an object. A watcher on the dock's well-known name repeats the announcement later, through
 * the same exporter and connection.
 */
#include "platform/dbusmenu/LauncherEntry.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMenu>

#include "platform/dbusmenu/DBusMenuExporter.h"
#include "platform/log/Logger.h"

namespace quillet {

LauncherEntry::LauncherEntry(const QString& desktopFileName, QString objectPath, QDBusConnection connection)
    : appURI_(QStringLiteral("application://") + desktopFileName),
      objectPath_(std::move(objectPath)),
      connection_(std::move(connection)) {
  if (!connection_.isConnected()) return;
  dockWatcher_.setConnection(connection_);
  dockWatcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  dockWatcher_.addWatchedService(QLatin1String(kDockService));
  connect(&dockWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            // An empty new owner means the dock has left the bus, so nobody needs telling; a start
            // or a replacement gives a non-empty one.
            if (!newOwner.isEmpty() && quicklist_ && quicklist_->isExported()) announce();
          });
}

LauncherEntry::~LauncherEntry() = default;

QString LauncherEntry::quicklistPath() const { return objectPath_ + QStringLiteral("/Menu"); }

bool LauncherEntry::setQuicklist(QMenu& menu) {
  quicklist_ = std::make_unique<DBusMenuExporter>(menu, quicklistPath(), connection_);
  if (!quicklist_->exportMenu()) {
    QLOG_ERROR("the dock menu is not shown: no menu could be exported on the session bus");
    return false;
  }
  return announce();
}

bool LauncherEntry::announce() {
  if (!connection_.isConnected()) {
    QLOG_ERROR("no D-Bus session bus; the dock is not told of {}", appURI_);
    return false;
  }
  QVariantMap properties;
  // Without an exported menu the signal still goes out, with an empty property map.
  if (quicklist_ && quicklist_->isExported()) {
    properties.insert(QStringLiteral("quicklist"), QVariant::fromValue(QDBusObjectPath(quicklist_->objectPath())));
  }
  QDBusMessage update =
      QDBusMessage::createSignal(objectPath_, QLatin1String(kInterface), QLatin1String(kMember));
  update << appURI_ << properties;
  // A signal has no reply: success means that the message was queued, not that a dock received it.
  if (!connection_.send(update)) {
    QLOG_ERROR("could not tell the dock of {}: {}", appURI_, connection_.lastError().message());
    return false;
  }
  return true;
}

}  // namespace quillet
