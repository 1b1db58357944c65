/*
 * Turns each "ContextChanged" notification into a theme: the application's ID gives a theme name
 * from the recorded list, the name gives a theme, and setCurrentTheme puts it in force and
 * announces it. Until then the constructor's choice stands, unless setCurrentTheme is called
 * directly. The preferences and the notification center are held by reference and must outlive the
 * manager.
 */
#include "notewindow/ThemeManager.h"

#include "context/ContextObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"

namespace quillet {

ThemeManager::ThemeManager(PreferencesManager& preferences, NotificationCenter& center, const QString& mappingName)
    : preferences_(preferences),
      center_(center),
      contextProvider_([] { return ContextObserver::shared().currentContext(); }) {
  // A default name that matches no theme falls back to the purple entry of the table, and to
  // purpleTheme() itself if the table lacks that entry too.
  const auto& themes = QLTheme::themesByName();
  auto chosen = themes.find(preferences_.defaultThemeName());
  if (chosen == themes.end()) chosen = themes.find(QLTheme::purpleTheme().name);
  currentTheme_ = chosen != themes.end() ? chosen->second : QLTheme::purpleTheme();
  themeMapping_ = Plist::named(mappingName);
  if (!themeMapping_) QLOG_INFO("no theme list \"{}\": every application gets the default theme", mappingName);
  center_.addObserver(QString::fromLatin1(ContextObserver::Notifications::ContextChanged), this,
                      [this](const Notification&) { handleContextChanged(); });
}

ThemeManager::~ThemeManager() { center_.removeObserver(this); }

ThemeManager& ThemeManager::shared() {
  return Shared<ThemeManager>::get(
      [] { return new ThemeManager(PreferencesManager::shared(), NotificationCenter::defaultCenter()); });
}

// Stored before the post, so that an observer reading currentTheme() gets the new theme.
void ThemeManager::setCurrentTheme(const QLTheme& theme) {
  currentTheme_ = theme;
  center_.post(QString::fromLatin1(Notifications::ThemeChanged));
}

QString ThemeManager::themeNameFor(const QString& key) const {
  if (themeMapping_) {
    if (const auto contents = themeMapping_->contents()) {
      const QVariant value = contents->value(key);
      // A missing key gives an invalid value, so it fails this test like an entry that is no
      // string, and the default name is used.
      if (value.typeId() == QMetaType::QString) return value.toString();
    }
  }
  return preferences_.defaultThemeName();
}

void ThemeManager::setTheme(const QString& themeName, const QString& key) {
  if (!themeMapping_) return;
  auto contents = themeMapping_->mutableContents();
  if (!contents) return;
  contents->insert(key, themeName);
  if (themeMapping_->write(*contents)) QLOG_ERROR("could not record the theme \"{}\" for {}", themeName, key);
}

void ThemeManager::handleContextChanged() {
  // All documents of an application share its theme.
  const NoteContext context = contextProvider_();
  const auto& themes = QLTheme::themesByName();
  const auto theme = themes.find(themeNameFor(context.appID));
  // A name that matches no theme leaves the current one in force and posts nothing.
  if (theme != themes.end()) setCurrentTheme(theme->second);
}

}  // namespace quillet
