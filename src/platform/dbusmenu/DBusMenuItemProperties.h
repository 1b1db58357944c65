#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QAction;

namespace quillet {

// What a menu entry looks like to a dbusmenu client. Only values that differ from the protocol's
// defaults are listed (a property that is absent has its default), which keeps the messages small
// and lets a change back to a default be told as a removed property.
class DBusMenuItemProperties {
 public:
  // The properties of `action`: "type" "separator" for a separator; otherwise "label", "enabled"
  // and "visible" when false, "toggle-type" and "toggle-state" for a checkable action,
  // "children-display" "submenu" for one that holds a menu, and its icon as "icon-data" (PNG).
  static QVariantMap of(const QAction& action);
  // The properties of the menu itself, item 0.
  static QVariantMap ofRoot();
  // The protocol's default for `name`, or an invalid QVariant for a property it does not define.
  static QVariant defaultFor(const QString& name);
  // `properties` cut down to `names`; an empty list keeps them all.
  static QVariantMap only(const QVariantMap& properties, const QStringList& names);
  // A Qt text ("&" marks the access key, "&&" is a literal "&") in dbusmenu's form ("_" marks it,
  // "__" is a literal "_").
  static QString label(const QString& qtText);
};

}  // namespace quillet
