#include "store/PreferencesManager.h"

#include "notewindow/QLTheme.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"

namespace quillet {

using Keys = PreferencesManager::DefaultsKeys;
using Names = PreferencesManager::Notifications;

PreferencesManager::PreferencesManager(UserDefaults& defaults, NotificationCenter& center)
    : defaults_(defaults), center_(center) {
  registerDefaultPreferences();
  setupShortcuts();
  loadPreferences();
}

PreferencesManager::~PreferencesManager() { defaults_.synchronize(); }

PreferencesManager& PreferencesManager::shared() {
  return Shared<PreferencesManager>::get(
      [] { return new PreferencesManager(UserDefaults::standard(), NotificationCenter::defaultCenter()); });
}

void PreferencesManager::registerDefaultPreferences() {
  defaults_.registerDefaults({
      {Keys::HasBeenLaunched, false},
      {Keys::ShowIfHasNote, false},
      {Keys::Attached, true},
      {Keys::Vapelmode, false},
      {Keys::DebugMode, false},
      {Keys::DefaultThemeName, QLTheme::purpleTheme().name},
      {Keys::DefaultFontName, QStringLiteral("Helvetica")},
      {Keys::DefaultFontSize, 14.0},
  });
}

void PreferencesManager::setupShortcuts() {
  // The global shortcut binder attaches the five shortcut keys here once it is available.
}

void PreferencesManager::loadPreferences() {
  setShouldShowIfHasNote(defaults_.boolForKey(Keys::ShowIfHasNote));
  setAttached(defaults_.boolForKey(Keys::Attached));
  setVapelMode(defaults_.boolForKey(Keys::Vapelmode));
  setDebugMode(defaults_.boolForKey(Keys::DebugMode));
  if (auto theme = defaults_.stringForKey(Keys::DefaultThemeName)) setDefaultThemeName(*theme);
  if (auto font = defaults_.stringForKey(Keys::DefaultFontName)) setDefaultFontName(*font);
  setDefaultFontSize(defaults_.doubleForKey(Keys::DefaultFontSize));
  loadPrefferedModes();
}

void PreferencesManager::loadPrefferedModes() {
  std::map<QString, QString> modes;
  if (auto stored = defaults_.dictionaryForKey(Keys::PrefferedModes)) {
    bool allStrings = true;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
      if (it.value().typeId() != QMetaType::QString) {
        allStrings = false;
        break;
      }
      modes.emplace(it.key(), it.value().toString());
    }
    if (!allStrings) modes.clear();
  }
  prefferedModes_ = std::move(modes);
}

bool PreferencesManager::isDocModePreferred(const QString& bundleID) const {
  if (!prefferedModes_ || prefferedModes_->empty()) return true;
  auto it = prefferedModes_->find(bundleID);
  if (it == prefferedModes_->end()) return true;
  return it->second != QLatin1String("App");
}

void PreferencesManager::savePrefferedMode(bool isDoc, const QString& bundleID) {
  if (prefferedModes_) (*prefferedModes_)[bundleID] = isDoc ? QStringLiteral("Doc") : QStringLiteral("App");
  QVariantMap stored;
  if (prefferedModes_) {
    for (const auto& [id, mode] : *prefferedModes_) stored.insert(id, mode);
  }
  defaults_.setObject(Keys::PrefferedModes, stored);
  defaults_.synchronize();
}

void PreferencesManager::store(const char* key, const QVariant& value, const char* notification) {
  defaults_.setObject(QLatin1String(key), value);
  defaults_.synchronize();
  if (notification) center_.post(QLatin1String(notification));
}

void PreferencesManager::setShouldShowIfHasNote(bool value) {
  shouldShowIfHasNote_ = value;
  store(Keys::ShowIfHasNote, value, nullptr);
}

void PreferencesManager::setAttached(bool value) {
  attached_ = value;
  store(Keys::Attached, value, Names::AttachedChanged);
}

void PreferencesManager::setVapelMode(bool value) {
  vapelMode_ = value;
  store(Keys::Vapelmode, value, Names::VapelmodeChanged);
}

void PreferencesManager::setDefaultThemeName(const QString& value) {
  defaultThemeName_ = value;
  if (value.isEmpty()) return;
  store(Keys::DefaultThemeName, value, Names::DefaultThemeChanged);
}

void PreferencesManager::setDefaultFontName(const QString& value) {
  defaultFontName_ = value;
  store(Keys::DefaultFontName, value, Names::DefaultFontChanged);
}

void PreferencesManager::setDefaultFontSize(double value) {
  defaultFontSize_ = value;
  store(Keys::DefaultFontSize, value, Names::DefaultFontSizeChanged);
}

void PreferencesManager::setDebugMode(bool value) {
  debugMode_ = value;
  store(Keys::DebugMode, value, nullptr);
}

bool PreferencesManager::hasBeenLaunched() const { return defaults_.boolForKey(Keys::HasBeenLaunched); }

void PreferencesManager::setHasBeenLaunched(bool) {
  defaults_.setBool(Keys::HasBeenLaunched, true);
  defaults_.synchronize();
}

}  // namespace quillet
