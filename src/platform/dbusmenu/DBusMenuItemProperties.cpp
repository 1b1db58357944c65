/*
 * Turns the state of a QAction into the property map that menu clients read, and helps to query
 * such maps. The main path reads the action, converts its text and icon, and leaves out what
 * equals a default. The default table must therefore agree with what is left out: a reader who
 * finds a property missing takes its value from there. Nothing is kept between calls except that
 * table.
 */
#include "platform/dbusmenu/DBusMenuItemProperties.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace quillet {

namespace {

// Uses the first size the icon lists, or 16 by 16 when it lists none. A null pixmap or a failed
// save gives an empty array, and the caller then leaves the icon out.
QByteArray pngOf(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  const QPixmap pixmap = icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first());
  QByteArray png;
  QBuffer buffer(&png);
  if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "PNG")) return {};
  return png;
}

}  // namespace

QVariantMap DBusMenuItemProperties::of(const QAction& action) {
  QVariantMap p;
  if (!action.isVisible()) p.insert(QStringLiteral("visible"), false);
  // Comes after the visibility check, so a hidden separator is still reported as hidden; text,
  // state and icon are skipped.
  if (action.isSeparator()) {
    p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    return p;
  }
  if (const QString text = label(action.text()); !text.isEmpty()) p.insert(QStringLiteral("label"), text);
  if (!action.isEnabled()) p.insert(QStringLiteral("enabled"), false);
  if (action.isCheckable()) {
    const bool radio = action.actionGroup() && action.actionGroup()->isExclusive();
    p.insert(QStringLiteral("toggle-type"), radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
    // Sent for unchecked entries too: the default is -1, so leaving out 0 would not say "off".
    p.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
  }
  if (action.menu()) p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  if (!action.icon().isNull()) {
    if (const QByteArray png = pngOf(action.icon()); !png.isEmpty()) p.insert(QStringLiteral("icon-data"), png);
  }
  return p;
}

QVariantMap DBusMenuItemProperties::ofRoot() {
  return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

// Gives an invalid QVariant for names outside the table, which is how callers tell "has a default"
// from "unknown". An empty string in the table is still a valid value.
QVariant DBusMenuItemProperties::defaultFor(const QString& name) {
  static const QVariantMap defaults = {
      {QStringLiteral("type"), QStringLiteral("standard")},
      {QStringLiteral("label"), QString()},
      {QStringLiteral("enabled"), true},
      {QStringLiteral("visible"), true},
      {QStringLiteral("icon-name"), QString()},
      {QStringLiteral("icon-data"), QByteArray()},
      {QStringLiteral("toggle-type"), QString()},
      {QStringLiteral("toggle-state"), -1},
      {QStringLiteral("children-display"), QString()},
  };
  return defaults.value(name);
}

QVariantMap DBusMenuItemProperties::only(const QVariantMap& properties, const QStringList& names) {
  if (names.isEmpty()) return properties;
  QVariantMap kept;
  // Names that the map lacks are passed over; no default is filled in for them.
  for (const QString& name : names) {
    if (auto found = properties.constFind(name); found != properties.constEnd()) kept.insert(name, *found);
  }
  return kept;
}

// For example, "&Save_as && quit" becomes "_Save__as & quit": the lone ampersand turns into the
// mark, the underscore is doubled so that it is not taken for one, and the pair shrinks to a
// single ampersand.
QString DBusMenuItemProperties::label(const QString& qtText) {
  QString out;
  out.reserve(qtText.size());
  for (qsizetype i = 0; i < qtText.size(); ++i) {
    const QChar c = qtText.at(i);
    if (c == u'_') {
      out += QStringLiteral("__");
    } else if (c == u'&') {
      // "&&" is a literal ampersand; a lone "&" marks the next character, and a trailing one is dropped.
      if (i + 1 < qtText.size() && qtText.at(i + 1) == u'&') {
        out += u'&';
        // Skips the second ampersand of the pair, which would otherwise be read as marking the
        // next character.
        ++i;
      } else if (i + 1 < qtText.size()) {
        out += u'_';
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillet
