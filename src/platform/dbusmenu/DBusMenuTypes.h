#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The values that travel over the menu interface "com.canonical.dbusmenu", with their D-Bus
// marshalling. Item 0 is the menu itself; every other item is one entry of it or of a submenu.
namespace quillet {

// (ia{sv}av): an item, its properties and its children, each child wrapped in a variant.
struct DBusMenuLayoutItem {
  int id = 0;
  QVariantMap properties;
  QList<DBusMenuLayoutItem> children;
};

// (ia{sv}): an item's properties, as GetGroupProperties and ItemsPropertiesUpdated carry them.
struct DBusMenuItem {
  int id = 0;
  QVariantMap properties;
};

// (ias): the names of properties that an item no longer has (they are back at their defaults).
struct DBusMenuItemKeys {
  int id = 0;
  QStringList names;
};

// (isvu): one event of EventGroup.
struct DBusMenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};

// Makes the types above known to QtDBus; safe to call more than once.
void registerDBusMenuTypes();

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event);

}  // namespace quillet

Q_DECLARE_METATYPE(quillet::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(quillet::DBusMenuItem)
Q_DECLARE_METATYPE(quillet::DBusMenuItemKeys)
Q_DECLARE_METATYPE(quillet::DBusMenuEvent)
