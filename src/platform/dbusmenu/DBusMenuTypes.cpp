/*
 * Teaches Qt's D-Bus layer to write and read the menu's structures. Each type has a pair of
 * operators that must handle the same fields in the same order, because the values travel without
 * names. Registration ties the operators to the types and has to happen before a value of such a
 * type is sent or received.
 */
#include "platform/dbusmenu/DBusMenuTypes.h"

#include <QDBusMetaType>

namespace quillet {

// The static initialiser runs once however many exporters are created, and later calls cost
// nothing.
void registerDBusMenuTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItem>();
    // The lists are registered separately, since they appear as arguments in their own right.
    qDBusRegisterMetaType<QList<DBusMenuItem>>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<QList<DBusMenuItemKeys>>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    return true;
  }();
  (void)registered;
}

// Children are each wrapped in a variant because the type contains itself, and a D-Bus signature
// cannot be recursive. The array is opened with the variant type so that an item without children
// still has a complete signature.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& item) {
  arg.beginStructure();
  arg << item.id << item.properties;
  arg.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const DBusMenuLayoutItem& child : item.children) arg << QDBusVariant(QVariant::fromValue(child));
  arg.endArray();
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& item) {
  arg.beginStructure();
  arg >> item.id >> item.properties;
  // The target may already hold children, and the loop below only appends.
  item.children.clear();
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant wrapped;
    arg >> wrapped;
    // A child that is not an item structure is dropped rather than guessed at.
    const QVariant value = wrapped.variant();
    if (value.canConvert<QDBusArgument>()) {
      DBusMenuLayoutItem child;
      // Calls this same operator for the child, so the recursion goes as deep as the received
      // tree.
      value.value<QDBusArgument>() >> child;
      item.children << child;
    }
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& item) {
  arg.beginStructure();
  arg << item.id << item.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& item) {
  arg.beginStructure();
  arg >> item.id >> item.properties;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& keys) {
  arg.beginStructure();
  arg << keys.id << keys.names;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& keys) {
  arg.beginStructure();
  arg >> keys.id >> keys.names;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event) {
  arg.beginStructure();
  arg << event.id << event.eventId << event.data << event.timestamp;
  arg.endStructure();
  return arg;
}

// All four fields are read, although the exporter uses only the id and the event name; they are
// part of the structure and keep the reader in step.
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event) {
  arg.beginStructure();
  arg >> event.id >> event.eventId >> event.data >> event.timestamp;
  arg.endStructure();
  return arg;
}

}  // namespace quillet
