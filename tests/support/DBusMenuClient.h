#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/dbusmenu/DBusMenuTypes.h"

namespace quillet::test {

// Reads and drives a menu exported over "com.canonical.dbusmenu" from a connection of its own,
// as a dock does. Calls are answered while the main thread keeps running, since the menu lives there.
class DBusMenuClient : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

  // `service`: the exporting connection's unique name; `busAddress`: the bus it is on, when that
  // is not this process's session bus.
  DBusMenuClient(QString service, QString path, const QString& busAddress = {});
  ~DBusMenuClient() override;

  QDBusConnection& connection() { return connection_; }
  void setPath(const QString& path) { path_ = path; }

  QDBusMessage call(const QString& method, const QVariantList& args = {},
                    const QString& interface = QLatin1String(kMenuInterface));
  std::optional<DBusMenuLayoutItem> layout(int parent = 0, int depth = -1, const QStringList& names = {},
                                           uint* revision = nullptr);
  QVariant property(int id, const QString& name);  // invalid after an error reply
  bool click(int id);                               // false after an error reply

  // Hears `member` of `interface` from the service (any path when `path` is empty).
  bool subscribe(const QString& interface, const QString& member, const QString& path = {});
  QList<QDBusMessage> heard(const QString& member) const;
  bool waitFor(const QString& member, int count = 1, int timeoutMs = 5000);
  void clearHeard() { heard_.clear(); }

  // The children's labels, "-" for a separator; hidden ones carry " (hidden)".
  static QStringList labels(const DBusMenuLayoutItem& item);
  // The first item below `root` (at any depth) whose label is `label`.
  static const DBusMenuLayoutItem* find(const DBusMenuLayoutItem& root, const QString& label);

 private Q_SLOTS:
  void onSignal(const QDBusMessage& message);

 private:
  QString service_;
  QString path_;
  QString connectionName_;
  QDBusConnection connection_;
  QList<QDBusMessage> heard_;
};

}  // namespace quillet::test
