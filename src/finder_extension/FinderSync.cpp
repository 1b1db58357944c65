#include "finder_extension/FinderSync.h"

#include <syslog.h>

#include "finder_extension/GroupDefaults.h"
#include "platform/plist/KeyedURLArchive.h"

namespace quillet {
namespace {

void systemLog(const std::string& line) {
  // No openlog(): the module lives in the file manager's process and must not change its identity.
  syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
  g_log_structured(G_LOG_DOMAIN, G_LOG_LEVEL_MESSAGE, "MESSAGE", "%s", line.c_str());
}

}  // namespace

FinderSync::Settings FinderSync::defaultSettings() {
  Settings s;
  s.defaultsPath = GroupDefaults::defaultPath(suiteName);
  s.iconFolders.push_back(std::string(g_get_user_data_dir()) + "/icons");
  s.iconFolders.push_back(std::string(g_get_home_dir()) + "/.icons");
  for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) {
    s.iconFolders.push_back(std::string(*dir) + "/icons");
  }
  return s;
}

FinderSync::FinderSync(FileInfoCalls calls, Settings settings) : calls_(calls), settings_(std::move(settings)) {
  if (settings_.subscribe) subscribe();
  log("Quillet Finder Sync Extension -- launched from " + settings_.modulePath);
  // The file manager draws the emblem from the icon theme; without the icon it draws nothing,
  // while the requests still name the badge.
  if (!badgeImageInstalled()) log("Coulnd't load finder sync badge image");
  finderNotesUpdated();
}

FinderSync::~FinderSync() {
  log("Quillet Finder Sync Extension - unloaded");
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_) g_object_unref(bus_);
  for (const auto& [info, uri] : answered_) g_object_weak_unref(info, &FinderSync::infoFinalized, this);
}

void FinderSync::log(const std::string& line) const {
  if (settings_.log) {
    settings_.log(line);
  } else {
    systemLog(line);
  }
}

void FinderSync::subscribe() {
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus_) {
    log(std::string("Quillet Finder Sync Extension -- no session bus (") + (error ? error->message : "unknown") +
        "); badges follow the list as read at start only");
    g_clear_error(&error);
    return;
  }
  // Any sender and any path, like a distributed observer without an object filter; the bus
  // matches the notification's name, the signal's only argument.
  subscription_ = g_dbus_connection_signal_subscribe(bus_, nullptr, kBusInterface, kBusMember, nullptr,
                                                     kChangedNotification, G_DBUS_SIGNAL_FLAGS_NONE,
                                                     &FinderSync::onSignal, this, nullptr);
}

void FinderSync::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(&s)", &name);
  if (g_strcmp0(name, kChangedNotification) != 0) return;
  static_cast<FinderSync*>(self)->finderNotesUpdated();
}

bool FinderSync::badgeImageInstalled() const {
  for (const std::string& folder : settings_.iconFolders) {
    for (const char* file : {"/hicolor/scalable/emblems/emblem-quillet.svg", "/hicolor/16x16/emblems/emblem-quillet.png"}) {
      if (g_file_test((folder + file).c_str(), G_FILE_TEST_IS_REGULAR)) return true;
    }
  }
  return false;
}

std::string_view FinderSync::membershipKey(std::string_view listed) {
  // "file:///" is the root folder's own name and keeps its slash.
  if (listed.size() > 1 && listed.back() == '/' && listed[listed.size() - 2] != '/') listed.remove_suffix(1);
  return listed;
}

void FinderSync::finderNotesUpdated() {
  std::string problem;
  auto data = GroupDefaults(settings_.defaultsPath).dataForKey(finderURLsKey, &problem);
  if (!data) {
    // Like a defaults value that is missing or of another kind: the current badges stay.
    if (!problem.empty()) g_debug("badge list not read: %s", problem.c_str());
    return;
  }
  // The same bytes as the last good list hold the same set: nothing to decode or redraw.
  if (listRead_ && *data == lastArchive_) return;
  // Each URL goes from the list's bytes straight into the new set, which replaces the current one
  // only once the whole list has decoded.
  std::string why;
  URLSet updated;
  if (!KeyedURLArchive::decodeEach(*data, [&updated](std::string_view url) { updated.insert(membershipKey(url)); }, &why)) {
    g_debug("badge list not decoded: %s", why.c_str());
    return;
  }

  const bool changed = !listRead_ || updated != finderNotesURLS_;
  listRead_ = true;
  lastArchive_ = std::move(*data);
  if (!changed) return;

  // The files to redraw: those the file manager asked about whose badge is now different.
  std::vector<GObject*> redraw;
  for (const auto& [info, uri] : answered_) {
    if (isBadged(uri) != updated.contains(uri)) redraw.push_back(G_OBJECT(g_object_ref(info)));
  }
  finderNotesURLS_ = std::move(updated);
  // The file manager may ask again at once, from inside the call; the set is in place by then.
  for (GObject* info : redraw) {
    if (calls_.invalidate) calls_.invalidate(info);
    g_object_unref(info);
  }
}

std::string_view FinderSync::requestBadgeIdentifierForURL(GObject* info, std::string_view uri) {
  if (info) {
    auto [it, inserted] = answered_.try_emplace(info, uri);
    if (inserted) {
      g_object_weak_ref(info, &FinderSync::infoFinalized, this);
    } else if (it->second != uri) {
      it->second.assign(uri);  // renamed or moved since the last request
    }
  }
  return isBadged(uri) ? std::string_view(kBadgeIdentifier) : std::string_view();
}

void FinderSync::infoFinalized(gpointer self, GObject* gone) { static_cast<FinderSync*>(self)->answered_.erase(gone); }

}  // namespace quillet
