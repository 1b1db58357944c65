#pragma once

#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quillet {

class UserDefaults;
class NotificationCenter;
class ShortcutBinder;

// The user's preferences: kept in memory, stored in the standard defaults at every change and
// announced to the rest of the application.
class PreferencesManager {
 public:
  // Only five preferences have a notification of their own. There is none here for ShowIfHasNote,
  // DebugMode or the preferred modes, so code that depends on those has to read the getters again.
  struct Notifications {
    static constexpr const char* AttachedChanged = "AttachedChanged";
    static constexpr const char* VapelmodeChanged = "VapelmodeChanged";
    static constexpr const char* DefaultThemeChanged = "DefaultThemeChanged";
    static constexpr const char* DefaultFontChanged = "DefaultFontChanged";
    static constexpr const char* DefaultFontSizeChanged = "DefaultFontSizeChanged";
  };
  // Posted by the show/hide shortcuts; the note window controller and the application delegate
  // act on them.
  struct ShortcutNotifications {
    static constexpr const char* ShowHideShortcutFired = "ShowHideShortcutFired";
    static constexpr const char* ShowHideBrowserShortcutFired = "ShowHideBrowserShortcutFired";
  };
  // These strings are the names under which values are saved. Changing the spelling of one,
  // PrefferedModes and ShorcutShowHideBrowser included, would leave values already stored under
  // the old name unread.
  struct DefaultsKeys {
    static constexpr const char* HasBeenLaunched = "HasBeenLaunched";
    static constexpr const char* ShowIfHasNote = "ShowIfHasNote";
    static constexpr const char* Attached = "Attached";
    static constexpr const char* Vapelmode = "Vapelmode";
    static constexpr const char* DebugMode = "DebugMode";
    static constexpr const char* DefaultThemeName = "DefaultThemeName";
    static constexpr const char* DefaultFontName = "DefaultFontName";
    static constexpr const char* DefaultFontSize = "DefaultFontSize";
    static constexpr const char* PrefferedModes = "PrefferedModes";
    static constexpr const char* ShortcutShowHide = "ShortcutShowHide";
    static constexpr const char* ShorcutShowHideBrowser = "ShorcutShowHideBrowser";
    static constexpr const char* ShortcutVapelmode = "ShortcutVapelmode";
    static constexpr const char* ShortcutAttach = "ShortcutAttach";
    static constexpr const char* ShortcutManualProbe = "ShortcutManualProbe";
  };

  // The theme a note has when the user chose none; the theme table holds one of this name.
  static constexpr const char* kFallbackThemeName = "Purple";

  // Both arguments are kept as references, so they must outlive this object.
  PreferencesManager(UserDefaults& defaults, NotificationCenter& center);
  ~PreferencesManager();
  // A copy would cache its own values over the same defaults, and the two would drift apart at the
  // next change.
  PreferencesManager(const PreferencesManager&) = delete;
  PreferencesManager& operator=(const PreferencesManager&) = delete;

  static PreferencesManager& shared();

  void registerDefaultPreferences();
  void loadPreferences();
  void setupShortcuts();
  void loadPrefferedModes();

  bool isDocModePreferred(const QString& bundleID) const;
  void savePrefferedMode(bool isDoc, const QString& bundleID);

  QSizeF windowSize() const { return windowSize_; }
  bool shouldShowIfHasNote() const { return shouldShowIfHasNote_; }
  void setShouldShowIfHasNote(bool value);
  bool attached() const { return attached_; }
  void setAttached(bool value);
  bool vapelMode() const { return vapelMode_; }
  void setVapelMode(bool value);
  // Returns a reference to the member, so a caller that needs the old name across a change must
  // take a copy.
  const QString& defaultThemeName() const { return defaultThemeName_; }
  void setDefaultThemeName(const QString& value);
  const QString& defaultFontName() const { return defaultFontName_; }
  void setDefaultFontName(const QString& value);
  double defaultFontSize() const { return defaultFontSize_; }
  void setDefaultFontSize(double value);
  bool debugMode() const { return debugMode_; }
  void setDebugMode(bool value);
  // No value and an empty map are different states, so test the optional before reading the map.
  const std::optional<std::map<QString, QString>>& prefferedModes() const { return prefferedModes_; }

  bool hasBeenLaunched() const;
  // Marks the application as launched, whatever value is given.
  void setHasBeenLaunched(bool ignored);

  UserDefaults& defaults() { return defaults_; }

  // What the manual-probe shortcut does: the context observer hands in its probe (the store cannot
  // call up into the context engine). Until then the shortcut does nothing.
  void setManualProbe(std::function<void()> probe);

 private:
  void store(const char* key, const QVariant& value, const char* notification);

  UserDefaults& defaults_;
  NotificationCenter& center_;
  QSizeF windowSize_{250, 250};
  bool shouldShowIfHasNote_ = false;
  bool attached_ = true;
  bool vapelMode_ = false;
  QString defaultThemeName_ = QLatin1String(kFallbackThemeName);
  QString defaultFontName_ = QStringLiteral("Helvetica");
  double defaultFontSize_ = 14.0;
  bool debugMode_ = false;
  std::optional<std::map<QString, QString>> prefferedModes_;
  ShortcutBinder* shortcutBinder_ = nullptr;
  std::vector<int> shortcutBindings_;
  std::function<void()> manualProbe_;
  // While the stored preferences are read back, each setter stores without waiting for the disk;
  // loading ends with one synchronize for all of them.
  bool loading_ = false;
};

}  // namespace quillet
