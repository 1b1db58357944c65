#include "support/DBusMenuClient.h"

#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QTest>
#include <atomic>

namespace quillet::test {

namespace {

// Qt returns the existing connection when a name is reused, so two clients with one name would
// share it and the first destructor would disconnect both.
QString nextConnectionName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("dbusmenu-client-%1").arg(++counter);
}

}  // namespace

DBusMenuClient::DBusMenuClient(QString service, QString path, const QString& busAddress)
    : service_(std::move(service)),
      path_(std::move(path)),
      connectionName_(nextConnectionName()),
      connection_(busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
                                       : QDBusConnection::connectToBus(busAddress, connectionName_)) {
  registerDBusMenuTypes();
}

DBusMenuClient::~DBusMenuClient() { QDBusConnection::disconnectFromBus(connectionName_); }

QDBusMessage DBusMenuClient::call(const QString& method, const QVariantList& args, const QString& interface) {
  QDBusMessage message = QDBusMessage::createMethodCall(service_, path_, interface, method);
  message.setArguments(args);
  // The call's own limit of 5000 ms ends before the 6000 ms wait below, so a silent service
  // normally shows up as an error reply.
  QDBusPendingCall pending = connection_.asyncCall(message, 5000);
  (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 6000);
  return pending.reply();
}

std::optional<DBusMenuLayoutItem> DBusMenuClient::layout(int parent, int depth, const QStringList& names,
                                                         uint* revision) {
  const QDBusMessage reply = call(QStringLiteral("GetLayout"), {parent, depth, names});
  // On nullopt, `*revision` keeps its old value.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return std::nullopt;
  if (revision) *revision = reply.arguments().at(0).toUInt();
  return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
}

QVariant DBusMenuClient::property(int id, const QString& name) {
  const QDBusMessage reply = call(QStringLiteral("GetProperty"), {id, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().at(0).value<QDBusVariant>().variant();
}

bool DBusMenuClient::click(int id) {
  const QDBusMessage reply = call(QStringLiteral("Event"), {id, QStringLiteral("clicked"),
                                                            QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool DBusMenuClient::subscribe(const QString& interface, const QString& member, const QString& path) {
  // The result tells only whether this connect succeeded; the ping's outcome doesn't change it.
  const bool done = connection_.connect(service_, path, interface, member, this, SLOT(onSignal(QDBusMessage)));
  // One round trip through the bus, so that the match rule is in place before the test goes on.
  QDBusPendingCall ping = connection_.asyncCall(QDBusMessage::createMethodCall(
      service_, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
  (void)QTest::qWaitFor([&] { return ping.isFinished(); }, 6000);
  return done;
}

void DBusMenuClient::onSignal(const QDBusMessage& message) { heard_ << message; }

QList<QDBusMessage> DBusMenuClient::heard(const QString& member) const {
  QList<QDBusMessage> out;
  for (const QDBusMessage& m : heard_) {
    if (m.member() == member) out << m;
  }
  return out;
}

bool DBusMenuClient::waitFor(const QString& member, int count, int timeoutMs) {
  // Counts signals already heard since the last clearHeard(), so one earlier match satisfies a
  // count of 1 at once.
  return QTest::qWaitFor([&] { return heard(member).size() >= count; }, timeoutMs);
}

QStringList DBusMenuClient::labels(const DBusMenuLayoutItem& item) {
  QStringList out;
  for (const DBusMenuLayoutItem& child : item.children) {
    QString label = child.properties.value(QStringLiteral("type")) == QLatin1String("separator")
                        ? QStringLiteral("-")
                        : child.properties.value(QStringLiteral("label")).toString();
    // An item without "visible" counts as shown; a hidden separator becomes "- (hidden)".
    if (child.properties.value(QStringLiteral("visible"), true) == false) label += QStringLiteral(" (hidden)");
    out << label;
  }
  return out;
}

// Searches depth first, so a match inside one child's submenu wins over a later sibling. The
// pointer leads into `root`, which must outlive it; null means no match.
const DBusMenuLayoutItem* DBusMenuClient::find(const DBusMenuLayoutItem& root, const QString& label) {
  for (const DBusMenuLayoutItem& child : root.children) {
    if (child.properties.value(QStringLiteral("label")) == label) return &child;
    if (const DBusMenuLayoutItem* deeper = find(child, label)) return deeper;
  }
  return nullptr;
}

}  // namespace quillet::test
