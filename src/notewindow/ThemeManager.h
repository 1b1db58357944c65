#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "notewindow/QLTheme.h"
#include "store/NoteContext.h"
#include "store/Plist.h"

namespace quillet {

class NotificationCenter;
struct Notification;
class PreferencesManager;

// Decides the note window's theme: one current theme for the application, a theme name per
// application kept in the "ThemeMappings" list, the user's default theme for the others.
class ThemeManager {
 public:
  struct Notifications {
    static constexpr const char* ThemeChanged = "ThemeChanged";
  };
  static constexpr const char* kMappingName = "ThemeMappings";

  ThemeManager(PreferencesManager& preferences, NotificationCenter& center,
               const QString& mappingName = QString::fromLatin1(kMappingName));
  ~ThemeManager();
  ThemeManager(const ThemeManager&) = delete;
  ThemeManager& operator=(const ThemeManager&) = delete;

  static ThemeManager& shared();

  const QLTheme& currentTheme() const { return currentTheme_; }
  // Posts "ThemeChanged" every time, also for the theme already in force.
  void setCurrentTheme(const QLTheme& theme);

  const std::optional<Plist>& themeMapping() const { return themeMapping_; }
  // The name recorded for `key` (a bundle identifier), else the default theme name.
  QString themeNameFor(const QString& key) const;
  // Records `themeName` for `key` and writes the list at once; posts nothing.
  void setTheme(const QString& themeName, const QString& key);

  // Where the current context is read on "ContextChanged": the context observer's, unless a test
  // puts another source in place.
  void setContextProvider(std::function<NoteContext()> provider) { contextProvider_ = std::move(provider); }
  void handleContextChanged();

 private:
  PreferencesManager& preferences_;
  NotificationCenter& center_;
  std::optional<Plist> themeMapping_;
  QLTheme currentTheme_;
  std::function<NoteContext()> contextProvider_;
};

}  // namespace quillet
