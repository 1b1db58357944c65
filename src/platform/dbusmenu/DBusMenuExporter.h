#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/dbusmenu/DBusMenuTypes.h"

class QAction;
class QMenu;

namespace quillet {

class DBusMenuInterface;

// Shows a QMenu to other programs over the menu interface "com.canonical.dbusmenu" at an object
// path of a bus connection: its entries and submenus with their titles, states and enabling, kept
// up to date as the menu changes, and a click from the other side triggers the entry. Docks and
// panels read menus this way.
//
// Every entry has an id from the start, or from when it is added, and keeps it for its life; an id
// is never given to another entry, so a client's cached ids never point at the wrong entry. Changes are told once the current event is handled, so a
// burst of changes (a submenu rebuilt) gives one signal.
class DBusMenuExporter : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kInterface = "com.canonical.dbusmenu";
  // Requests past these are refused with an error: no menu comes near them, and serving one would
  // hold up every other caller or build a reply the bus drops the connection for.
  static constexpr qsizetype kMaxGroupSize = 4096;          // ids or events in one request
  static constexpr qsizetype kMaxReplyBytes = 1024 * 1024;  // properties in one group answer

  DBusMenuExporter(QMenu& menu, QString objectPath, QDBusConnection connection = QDBusConnection::sessionBus());
  ~DBusMenuExporter() override;

  // Registers the object; false (logged) without a bus or when the path is taken.
  bool exportMenu();
  bool isExported() const { return exported_; }
  const QString& objectPath() const { return objectPath_; }
  const QDBusConnection& connection() const { return connection_; }

  // The interface's operations; an unknown id gives an empty result.
  uint revision() const { return revision_; }
  std::optional<DBusMenuLayoutItem> layout(int parentId, int recursionDepth, const QStringList& propertyNames);
  // Each known id once, unknown ones left out; nothing when the answer would pass kMaxReplyBytes.
  std::optional<QList<DBusMenuItem>> groupProperties(const QList<int>& ids, const QStringList& propertyNames);
  std::optional<QVariant> property(int id, const QString& name);
  // "clicked" triggers the entry once the caller has its answer, and only once however often it
  // comes before then; "opened" and AboutToShow let the submenu refresh itself. An event counts
  // only on an entry the user could reach: it and every menu above it enabled and shown. False for
  // an unknown id.
  bool event(int id, const QString& eventId);
  // Whether the layout changed while the submenu prepared itself; empty for an unknown id.
  std::optional<bool> aboutToShow(int id);

  // Whether `id` names the menu (0) or one of its entries.
  bool hasItem(int id) const;
  // The entry behind `id` (null for the menu itself and for unknown ids), and the id of `action`.
  QAction* actionFor(int id) const;
  std::optional<int> idOf(const QAction* action) const;

 Q_SIGNALS:
  void layoutUpdated(uint revision, int parent);
  void itemsPropertiesUpdated(const QList<DBusMenuItem>& updated, const QList<DBusMenuItemKeys>& removed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int idFor(QAction* action);
  void watch(QMenu* menu, int parentId);
  // Watches a submenu and numbers its entries.
  void adopt(QMenu* submenu, int parentId);
  void forget(QObject* action);
  QMenu* menuOf(int id) const;
  bool reachable(const QAction& action, int depth = 0) const;
  QVariantMap propertiesOf(int id) const;
  DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList& names);
  void layoutChanged(int parentId);
  void actionChanged(int id);
  void flush();

  QPointer<QMenu> menu_;
  QString objectPath_;
  QDBusConnection connection_;
  std::unique_ptr<DBusMenuInterface> interface_;
  bool exported_ = false;

  uint revision_ = 1;
  int nextId_ = 1;
  QHash<const QObject*, int> ids_;
  QHash<int, QPointer<QAction>> actions_;
  QHash<const QObject*, int> watchedMenus_;  // menu -> id of the entry that holds it (0: the menu)
  QHash<int, QVariantMap> told_;             // the properties each entry last had
  QSet<int> changedItems_;
  QSet<int> changedLayouts_;
  QSet<int> pendingClicks_;  // entries whose trigger is queued
  QTimer flushTimer_;
};

}  // namespace quillet
