// Floor finder_extension/: the file-manager badge modules, loaded into another program; no Qt.
// Includes platform/plist/ only (std, GLib and libplist), beside context/ and widgets/.
#pragma once

#include <functional>
#include <gio/gio.h>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "finder_extension/BadgeURLSet.h"

namespace quillet {

// The badge extension's one core, shared by the Nautilus, Nemo and Caja modules: it keeps the set
// of badged URLs read from the application group's defaults, answers the file manager's requests
// for one file at a time, re-reads the list whenever the application announces a change on the
// session bus, and then asks the file manager to redraw each file whose badge changed.
//
// It runs on the file manager's main loop and starts no threads: the bus delivers the change
// signal on the main context that was current when the subscription was made, which is the one
// the file manager asks for badges on, so the set needs no lock.
class FinderSync {
 public:
  static constexpr const char* suiteName = "group.com.quilletapp";
  static constexpr const char* finderURLsKey = "Finder Notes URLs";
  static constexpr const char* kChangedNotification = "QuilletChangedNote";
  static constexpr const char* kBusInterface = "com.quilletapp.DistributedNotifications";
  static constexpr const char* kBusMember = "Posted";
  // The badge's identifier in requests and log lines, and the emblem keyword the file managers
  // turn into the themed icon "emblem-quillet".
  static constexpr const char* kBadgeIdentifier = "Quilleted";
  static constexpr const char* kEmblem = "quillet";
  static constexpr const char* kEmblemIcon = "emblem-quillet";

  // What the core asks of the file manager's file-info objects.
  struct FileInfoCalls {
    void (*invalidate)(GObject* info) = nullptr;  // "ask me about this file again"
  };

  // Notices tell of the module's life; warnings of a badge list that cannot be used.
  enum class LogLevel { Notice, Warning };

  struct Settings {
    std::string defaultsPath;               // the suite's property-list file
    std::vector<std::string> iconFolders;   // where icon themes are looked for
    std::string modulePath;                 // named in the launch line
    bool subscribe = true;                  // listen on the session bus
    std::function<void(LogLevel, const std::string&)> log;  // the system log; null: syslog and GLib
  };
  // The file the application writes, the user's and the system's icon folders, a bus subscription.
  static Settings defaultSettings();

  FinderSync(FileInfoCalls calls, Settings settings);
  ~FinderSync();
  FinderSync(const FinderSync&) = delete;
  FinderSync& operator=(const FinderSync&) = delete;

  // Reads the list again. A missing, foreign or undecodable value leaves the current set in force
  // and is logged as a warning, each distinct problem once, since the list is read again on every
  // change the application announces.
  void finderNotesUpdated();

  // The badge identifier for `uri` (kBadgeIdentifier or empty), remembering `info` so that it is
  // redrawn when its badge changes. `info` may be null (nothing remembered).
  std::string_view requestBadgeIdentifierForURL(GObject* info, std::string_view uri);

  bool isBadged(std::string_view uri) const;

  using URLSet = BadgeURLSet;
  // The badged set, each URL in its canonical form (see membershipKey).
  const URLSet& finderNotesURLS() const { return finderNotesURLS_; }

  // A URL with every escape decoded but that of "/" ("%2F", which names no file), so that the
  // application's writer, which leaves "[", "]" and ";" as they are, and the file managers, which
  // escape them, name one file alike. A view of `url`, or of `scratch` where something was decoded.
  static std::string_view canonicalForm(std::string_view url, std::string& scratch);
  // The set entry of a listed URL: its canonical form, and a folder's trailing "/" dropped, since
  // the application writes a folder's URL with it and the file managers name the folder without.
  static std::string_view membershipKey(std::string_view listed, std::string& scratch);

  // How many file infos are remembered for redraws (they are forgotten when the file manager
  // drops them).
  std::size_t rememberedInfoCount() const { return answered_.size(); }
  bool isSubscribed() const { return subscription_ != 0; }

 private:
  static void infoFinalized(gpointer self, GObject* gone);
  static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self);
  void subscribe();
  void log(const std::string& line, LogLevel level = LogLevel::Notice) const;
  void listNotUsed(const std::string& problem);
  bool badgeImageInstalled() const;

  FileInfoCalls calls_;
  Settings settings_;
  URLSet finderNotesURLS_;
  bool listRead_ = false;
  std::string lastArchive_;  // the stored form of the set in force
  std::unordered_set<std::string> problemsLogged_;
  mutable std::string scratch_;  // a requested URI's canonical form: no allocation per request
  // Each file info the file manager asked about, with the URI it had then.
  std::unordered_map<GObject*, std::string> answered_;
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
};

}  // namespace quillet
