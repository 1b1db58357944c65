#include "finder_extension/FinderSync.h"

#include <syslog.h>

#include "finder_extension/GroupDefaults.h"
#include "platform/plist/KeyedURLArchive.h"

namespace quillet {
namespace {

void systemLog(FinderSync::LogLevel level, const std::string& line) {
  const bool warning = level == FinderSync::LogLevel::Warning;
  // No openlog(): the module lives in the file manager's process and must not change its identity.
  syslog(LOG_USER | (warning ? LOG_WARNING : LOG_NOTICE), "%s", line.c_str());
  g_log_structured(G_LOG_DOMAIN, warning ? G_LOG_LEVEL_WARNING : G_LOG_LEVEL_MESSAGE, "MESSAGE", "%s", line.c_str());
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

void FinderSync::log(const std::string& line, LogLevel level) const {
  if (settings_.log) {
    settings_.log(level, line);
  } else {
    systemLog(level, line);
  }
}

void FinderSync::listNotUsed(const std::string& problem) {
  if (!problemsLogged_.insert(problem).second) return;
  log("Quillet Finder Sync Extension -- badge list not used (" + problem + "); the badges stay as they are",
      LogLevel::Warning);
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

std::string_view FinderSync::canonicalForm(std::string_view url, std::string& scratch) {
  std::size_t at = url.find('%');
  if (at == std::string_view::npos) return url;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  scratch.assign(url.substr(0, at));
  for (; at < url.size(); ++at) {
    const int high = url[at] == '%' && at + 2 < url.size() ? hex(url[at + 1]) : -1;
    const int low = high >= 0 ? hex(url[at + 2]) : -1;
    if (low < 0) {
      scratch.push_back(url[at]);  // anything but an escape, or a lone "%", stands for itself
      continue;
    }
    const char decoded = char(high * 16 + low);
    if (decoded == '/') {
      scratch.append("%2F");
    } else {
      scratch.push_back(decoded);
    }
    at += 2;
  }
  return scratch;
}

std::string_view FinderSync::membershipKey(std::string_view listed, std::string& scratch) {
  listed = canonicalForm(listed, scratch);
  // "file:///" is the root folder's own name and keeps its slash.
  if (listed.size() > 1 && listed.back() == '/' && listed[listed.size() - 2] != '/') listed.remove_suffix(1);
  return listed;
}

bool FinderSync::isBadged(std::string_view uri) const {
  return finderNotesURLS_.contains(canonicalForm(uri, scratch_));
}

void FinderSync::finderNotesUpdated() {
  std::string problem;
  auto data = GroupDefaults(settings_.defaultsPath).dataForKey(finderURLsKey, &problem);
  if (!data) {
    listNotUsed(problem);
    return;
  }
  // The same bytes as the last good list hold the same set: nothing to decode or redraw.
  if (listRead_ && *data == lastArchive_) return;
  // Each URL goes from the list's bytes straight into the new set, which replaces the current one
  // only once the whole list has decoded.
  std::string why, scratch;
  URLSet updated;
  if (!KeyedURLArchive::decodeEach(
          *data, [&](std::string_view url) { updated.insert(membershipKey(url, scratch)); }, &why)) {
    listNotUsed(settings_.defaultsPath + ": " + why);
    return;
  }

  const bool changed = !listRead_ || updated != finderNotesURLS_;
  listRead_ = true;
  lastArchive_ = std::move(*data);
  if (!changed) return;

  // The files to redraw: those the file manager asked about whose badge is now different.
  std::vector<GObject*> redraw;
  for (const auto& [info, uri] : answered_) {
    const std::string_view key = canonicalForm(uri, scratch);
    if (finderNotesURLS_.contains(key) != updated.contains(key)) redraw.push_back(G_OBJECT(g_object_ref(info)));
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
