#include "platform/dbusmenu/DBusMenuExporter.h"

#include <QAction>
#include <QActionEvent>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMenu>

#include "platform/dbusmenu/DBusMenuItemProperties.h"
#include "platform/log/Logger.h"

namespace quillet {

namespace {

// Each id once, in the order first asked for.
QList<int> distinct(const QList<int>& ids) {
  QList<int> out;
  QSet<int> seen;
  for (int id : ids) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    out << id;
  }
  return out;
}

// Near enough to what the item takes in the marshalled answer to keep that far inside the bus's
// message limit: the text and image data dominate, the rest is a few bytes an entry.
qsizetype approximateSize(const DBusMenuItem& item) {
  qsizetype bytes = 16;
  for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it) {
    bytes += 16 + it.key().size();
    if (it.value().typeId() == QMetaType::QByteArray) bytes += it.value().toByteArray().size();
    if (it.value().typeId() == QMetaType::QString) bytes += it.value().toString().toUtf8().size();
  }
  return bytes;
}

}  // namespace

// The object that the bus sees: the interface's methods, properties and signals, each passed on to
// the exporter. Errors go back to the caller as D-Bus errors.
class DBusMenuInterface : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  // Signals are chained to signals: the bus relays what the registered object emits, and that is
  // this adaptor, not the exporter.
  explicit DBusMenuInterface(DBusMenuExporter& exporter) : exporter_(exporter) {
    connect(&exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuInterface::LayoutUpdated);
    connect(&exporter, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuInterface::ItemsPropertiesUpdated);
  }

  uint version() const { return 3; }
  QString textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
  }
  QString status() const { return QStringLiteral("normal"); }
  // Empty because entries carry their icons as PNG data, so a client has no theme folder to
  // search.
  QStringList iconThemePath() const { return {}; }

 public Q_SLOTS:
  // The non-const reference is a further output of the D-Bus reply, after the returned revision.
  // For an unknown id the error reply takes the place of both.
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                 quillet::DBusMenuLayoutItem& layout) {
    if (auto found = exporter_.layout(parentId, recursionDepth, propertyNames)) {
      layout = std::move(*found);
    } else {
      unknownId(parentId);
    }
    return exporter_.revision();
  }

  QList<quillet::DBusMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    if (refusedAsTooLong(ids.size(), "ids")) return {};
    if (auto items = exporter_.groupProperties(ids, propertyNames)) return std::move(*items);
    refuse(QStringLiteral("the answer would pass %1 bytes").arg(DBusMenuExporter::kMaxReplyBytes));
    return {};
  }

  QDBusVariant GetProperty(int id, const QString& name) {
    if (auto value = exporter_.property(id, name)) return QDBusVariant(*value);
    // An empty result has two causes, and this tells them apart for the caller: a known item
    // without such a property, or an id that names nothing.
    if (exporter_.hasItem(id)) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1 on item %2").arg(name).arg(id));
    } else {
      unknownId(id);
    }
    // The error reply is already on its way, so this value is not sent; the slot just has to
    // return something.
    return QDBusVariant(QVariant(0));
  }

  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    if (!exporter_.event(id, eventId)) unknownId(id);
  }

  QList<int> EventGroup(const QList<quillet::DBusMenuEvent>& events) {
    if (refusedAsTooLong(events.size(), "events")) return {};
    QList<int> idErrors;
    QSet<std::pair<int, QString>> seen;
    for (const DBusMenuEvent& e : events) {
      const std::pair<int, QString> key{e.id, e.eventId};
      if (seen.contains(key)) continue;
      seen.insert(key);
      if (!exporter_.event(e.id, e.eventId)) idErrors << e.id;
    }
    if (!seen.isEmpty() && idErrors.size() == seen.size()) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("none of the items is known"));
    }
    return idErrors;
  }

  bool AboutToShow(int id) {
    if (auto needUpdate = exporter_.aboutToShow(id)) return *needUpdate;
    unknownId(id);
    return false;
  }

  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    if (refusedAsTooLong(ids.size(), "ids")) return {};
    const QList<int> wanted = distinct(ids);
    QList<int> updatesNeeded;
    for (int id : wanted) {
      if (auto needUpdate = exporter_.aboutToShow(id)) {
        if (*needUpdate) updatesNeeded << id;
      } else {
        idErrors << id;
      }
    }
    if (!wanted.isEmpty() && idErrors.size() == wanted.size()) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("none of the items is known"));
    }
    return updatesNeeded;
  }

 Q_SIGNALS:
  void LayoutUpdated(uint revision, int parent);
  void ItemsPropertiesUpdated(const QList<quillet::DBusMenuItem>& updatedProps,
                              const QList<quillet::DBusMenuItemKeys>& removedProps);

 private:
  // Usable only while a bus call is being handled, since the error answers that call.
  void unknownId(int id) {
    QLOG_DEBUG("menu request for unknown item {}", id);
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown item %1").arg(id));
  }

  // The caller picks the length of a group; past the bound the whole request is refused, before
  // any of it is served.
  bool refusedAsTooLong(qsizetype count, const char* what) {
    if (count <= DBusMenuExporter::kMaxGroupSize) return false;
    refuse(QStringLiteral("%1 %2 in one request, more than %3")
               .arg(count)
               .arg(QLatin1String(what))
               .arg(DBusMenuExporter::kMaxGroupSize));
    return true;
  }
  void refuse(const QString& why) {
    QLOG_INFO("refused a menu request from {}: {}", message().service(), why);
    sendErrorReply(QDBusError::LimitsExceeded, why);
  }

  // The exporter owns this object through a unique_ptr, so the reference stays valid for the
  // adaptor's whole life.
  DBusMenuExporter& exporter_;
};

DBusMenuExporter::DBusMenuExporter(QMenu& menu, QString objectPath, QDBusConnection connection)
    : menu_(&menu), objectPath_(std::move(objectPath)), connection_(std::move(connection)) {
  registerDBusMenuTypes();
  interface_ = std::make_unique<DBusMenuInterface>(*this);
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(0);
  connect(&flushTimer_, &QTimer::timeout, this, &DBusMenuExporter::flush);
  watch(&menu, 0);
  // Every entry has its id before any client asks: a dock that kept the ids of an earlier run
  // may send an event before it reads the layout. They are given in the order a whole layout
  // lists the entries, so the same menu gets the same ids in every run.
  for (QAction* action : menu.actions()) idFor(action);
}

DBusMenuExporter::~DBusMenuExporter() {
  if (exported_) connection_.unregisterObject(objectPath_);
  // The keys are live menus, as watch drops each one when it is destroyed. They are stored as
  // const pointers for lookup, hence the cast.
  for (auto it = watchedMenus_.constBegin(); it != watchedMenus_.constEnd(); ++it) {
    const_cast<QObject*>(it.key())->removeEventFilter(this);
  }
}

bool DBusMenuExporter::exportMenu() {
  if (exported_) return true;
  if (!connection_.isConnected()) {
    QLOG_ERROR("no D-Bus session bus ({}); the menu at {} is not shown to other programs",
               connection_.lastError().message(), objectPath_);
    return false;
  }
  exported_ = connection_.registerObject(objectPath_, interface_.get(),
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllProperties);
  if (!exported_) {
    QLOG_ERROR("could not export the menu at {}: {}", objectPath_, connection_.lastError().message());
  }
  return exported_;
}

int DBusMenuExporter::idFor(QAction* action) {
  if (auto found = ids_.constFind(action); found != ids_.constEnd()) return *found;
  const int id = nextId_++;
  ids_.insert(action, id);
  actions_.insert(id, action);
  told_.insert(id, DBusMenuItemProperties::of(*action));
  connect(action, &QAction::changed, this, [this, id] { actionChanged(id); });
  connect(action, &QObject::destroyed, this, &DBusMenuExporter::forget);
  if (QMenu* submenu = action->menu()) adopt(submenu, id);
  return id;
}

void DBusMenuExporter::adopt(QMenu* submenu, int parentId) {
  watch(submenu, parentId);
  for (QAction* child : submenu->actions()) idFor(child);
}

// A menu keeps the parent id it was first watched with; later calls for it do nothing, so callers
// need not check and the filter and connection are set up once.
void DBusMenuExporter::watch(QMenu* menu, int parentId) {
  if (watchedMenus_.contains(menu)) return;
  watchedMenus_.insert(menu, parentId);
  menu->installEventFilter(this);
  connect(menu, &QObject::destroyed, this, [this](QObject* gone) { watchedMenus_.remove(gone); });
}

// Runs from QObject's destructor, when the QAction part is already gone. The pointer therefore
// serves only as a hash key and must not be cast or dereferenced.
void DBusMenuExporter::forget(QObject* action) {
  const auto found = ids_.constFind(action);
  if (found == ids_.constEnd()) return;
  const int id = *found;
  ids_.erase(found);
  actions_.remove(id);
  told_.remove(id);
  changedItems_.remove(id);
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
    if (auto found = watchedMenus_.constFind(watched); found != watchedMenus_.constEnd()) {
      // An entry is numbered as it arrives; one taken out keeps its id should it come back.
      if (event->type() == QEvent::ActionAdded) idFor(static_cast<QActionEvent*>(event)->action());
      layoutChanged(*found);
    }
  }
  return QObject::eventFilter(watched, event);
}

// Id 0 counts as known even after the menu is destroyed; its layout then simply has no children.
bool DBusMenuExporter::hasItem(int id) const { return id == 0 || actionFor(id); }

// Null both for an id never given and for an action destroyed since, because the map holds
// QPointers.
QAction* DBusMenuExporter::actionFor(int id) const { return actions_.value(id).data(); }

// Looks up without handing out an id, so an action that no layout has reached yet gives nothing.
std::optional<int> DBusMenuExporter::idOf(const QAction* action) const {
  if (auto found = ids_.constFind(action); action && found != ids_.constEnd()) return *found;
  return std::nullopt;
}

QMenu* DBusMenuExporter::menuOf(int id) const {
  if (id == 0) return menu_.data();
  QAction* action = actionFor(id);
  return action ? action->menu() : nullptr;
}

QVariantMap DBusMenuExporter::propertiesOf(int id) const {
  if (id == 0) return DBusMenuItemProperties::ofRoot();
  QAction* action = actionFor(id);
  return action ? DBusMenuItemProperties::of(*action) : QVariantMap();
}

// Builds one item and, depth permitting, its children. With depth 0 the item comes alone; with 2
// its children are built with 1 and its grandchildren with 0, where it stops. A negative depth
// stays -1 and walks the whole tree.
DBusMenuLayoutItem DBusMenuExporter::layoutOf(int id, int depth, const QStringList& names) {
  DBusMenuLayoutItem item;
  item.id = id;
  const QVariantMap properties = propertiesOf(id);
  // The full set is stored, not the one cut down to names: flush compares every property, and
  // those missing from the baseline would look newly set.
  if (id != 0) told_.insert(id, properties);
  item.properties = DBusMenuItemProperties::only(properties, names);
  if (depth == 0) return item;
  if (QMenu* menu = menuOf(id)) {
    // Catches a submenu attached after its entry got an id; idFor looks for one only the first
    // time.
    if (id != 0) watch(menu, id);
    for (QAction* child : menu->actions()) item.children << layoutOf(idFor(child), depth < 0 ? -1 : depth - 1, names);
  }
  return item;
}

std::optional<DBusMenuLayoutItem> DBusMenuExporter::layout(int parentId, int recursionDepth,
                                                           const QStringList& propertyNames) {
  if (!hasItem(parentId)) return std::nullopt;
  return layoutOf(parentId, recursionDepth, propertyNames);
}

std::optional<QList<DBusMenuItem>> DBusMenuExporter::groupProperties(const QList<int>& ids,
                                                                     const QStringList& propertyNames) {
  QList<DBusMenuItem> out;
  QHash<int, QVariantMap> read;
  qsizetype replyBytes = 0;
  // An empty list asks for every item the client may know.
  for (int id : ids.isEmpty() ? actions_.keys() : distinct(ids)) {
    if (!hasItem(id)) continue;
    const QVariantMap properties = propertiesOf(id);
    DBusMenuItem item{id, DBusMenuItemProperties::only(properties, propertyNames)};
    replyBytes += approximateSize(item);
    if (replyBytes > kMaxReplyBytes) return std::nullopt;
    if (id != 0) read.insert(id, properties);
    out << std::move(item);
  }
  // Only an answer that goes out tells the client anything.
  told_.insert(read);
  return out;
}

std::optional<QVariant> DBusMenuExporter::property(int id, const QString& name) {
  if (!hasItem(id)) return std::nullopt;
  const QVariantMap properties = propertiesOf(id);
  if (auto found = properties.constFind(name); found != properties.constEnd()) return *found;
  // An absent property means its default: asking an enabled entry for "enabled" finds nothing in
  // the map and gives true here. Only a name without a default ends in nullopt.
  if (QVariant fallback = DBusMenuItemProperties::defaultFor(name); fallback.isValid()) return fallback;
  return std::nullopt;
}

bool DBusMenuExporter::reachable(const QAction& action, int depth) const {
  // A menu holding an entry of a menu above it would loop; no real menu nests this deep.
  constexpr int kMaxDepth = 32;
  if (depth > kMaxDepth || !action.isEnabled() || !action.isVisible()) return false;
  for (QObject* shownIn : action.associatedObjects()) {
    const auto holder = watchedMenus_.constFind(shownIn);
    if (holder == watchedMenus_.constEnd()) continue;
    if (*holder == 0) return true;
    const QAction* opener = actionFor(*holder);
    if (opener && opener->menu() == shownIn && reachable(*opener, depth + 1)) return true;
  }
  return false;
}

bool DBusMenuExporter::event(int id, const QString& eventId) {
  if (!hasItem(id)) return false;
  QAction* action = actionFor(id);
  // The other side sees the states too, but only what the user could reach in the menu is theirs
  // to use.
  if (action && !reachable(*action)) {
    QLOG_DEBUG("menu event {} on item {}, which cannot be reached now", eventId, id);
    return true;
  }
  if (eventId == QLatin1String("opened")) {
    aboutToShow(id);
    return true;
  }
  if (eventId != QLatin1String("clicked")) return true;  // hovered, closed: nothing to do here
  if (!action || action->isSeparator() || action->menu()) {
    QLOG_DEBUG("a click on menu item {} that cannot be chosen", id);
    return true;
  }
  // Clicks that pile up before the entry runs are one click: a flood must not start a program each.
  if (pendingClicks_.contains(id)) return true;
  pendingClicks_.insert(id);
  // After the reply: what the action opens (a window, a question) must not hold up the caller.
  QTimer::singleShot(0, this, [this, id, target = QPointer<QAction>(action)] {
    pendingClicks_.remove(id);
    if (target) target->trigger();
  });
  return true;
}

// Emits the menu's own signal, since no QMenu is opened here. Slots that rebuild the menu directly
// cause action events, which reach eventFilter and raise revision_ before the comparison. Changes
// made later, from the event loop, are not part of the answer.
std::optional<bool> DBusMenuExporter::aboutToShow(int id) {
  if (!hasItem(id)) return std::nullopt;
  QMenu* menu = menuOf(id);
  if (!menu) return false;
  const uint before = revision_;
  Q_EMIT menu->aboutToShow();
  return revision_ != before;
}

// The revision rises at once while the signal waits, so a layout fetched in between already
// carries the new number.
void DBusMenuExporter::layoutChanged(int parentId) {
  ++revision_;
  changedLayouts_.insert(parentId);
  flushTimer_.start();
}

void DBusMenuExporter::actionChanged(int id) {
  // A submenu given to an entry later changes the layout, not only a property.
  if (QAction* action = actionFor(id); action && action->menu() && !watchedMenus_.contains(action->menu())) {
    adopt(action->menu(), id);
    layoutChanged(id);
  }
  changedItems_.insert(id);
  flushTimer_.start();
}

// Compares each marked entry with its baseline in both directions. If an entry had label "Open"
// and enabled false and is now enabled, its map holds just the label, so "enabled" is told as
// removed, which means back to true.
void DBusMenuExporter::flush() {
  QList<DBusMenuItem> updated;
  QList<DBusMenuItemKeys> removed;
  for (int id : std::as_const(changedItems_)) {
    QAction* action = actionFor(id);
    if (!action) continue;
    const QVariantMap now = DBusMenuItemProperties::of(*action);
    const QVariantMap before = told_.value(id);
    DBusMenuItem changes{id, {}};
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
      // A key missing from the baseline gives an invalid QVariant, which differs from any real
      // value, so new properties count as changed.
      if (before.value(it.key()) != it.value()) changes.properties.insert(it.key(), it.value());
    }
    DBusMenuItemKeys gone{id, {}};
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
      if (!now.contains(it.key())) gone.names << it.key();
    }
    if (!changes.properties.isEmpty()) updated << changes;
    if (!gone.names.isEmpty()) removed << gone;
    told_.insert(id, now);
  }
  changedItems_.clear();
  if (!updated.isEmpty() || !removed.isEmpty()) Q_EMIT itemsPropertiesUpdated(updated, removed);

  // A change of the whole menu covers its submenus.
  const QSet<int> parents = changedLayouts_.contains(0) ? QSet<int>{0} : changedLayouts_;
  // Emptied before emitting, so that a change made by a listener is kept for the next flush.
  changedLayouts_.clear();
  for (int parent : parents) {
    // An entry destroyed since it was marked has no id left to report.
    if (hasItem(parent)) Q_EMIT layoutUpdated(revision_, parent);
  }
}

}  // namespace quillet

#include "DBusMenuExporter.moc"
