#include "store/PreferencesManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"
#include "platform/log/Logger.h"

#include <cmath>

namespace quillet {

using Keys = PreferencesManager::DefaultsKeys;
using Names = PreferencesManager::Notifications;

namespace {

// Foundation's typed getters read Booleans, numbers and strings. Anything else (data, a date, a
// list, a dictionary) is a damaged value and gives way to the value already in force.
bool isScalar(const QVariant& value) {
  // A key with nothing stored gives an invalid value, which is none of these types and so counts
  // as scalar; the typed getter then decides.
  const int type = value.typeId();
  const bool structured = type == QMetaType::QByteArray || type == QMetaType::QDateTime ||
                          type == QMetaType::QVariantList || type == QMetaType::QStringList ||
                          type == QMetaType::QVariantMap;
  return !structured;
}

bool loadedBool(const UserDefaults& defaults, const char* key, bool current) {
  if (isScalar(defaults.objectForKey(QLatin1String(key)))) return defaults.boolForKey(QLatin1String(key));
  QLOG_ERROR("the stored \"{}\" is not a Boolean; keeping {}", key, current);
  return current;
}

// A size the editor can use: a positive, finite number of points.
double loadedFontSize(const UserDefaults& defaults, double current) {
  const QVariant value = defaults.objectForKey(QLatin1String(Keys::DefaultFontSize));
  // A Boolean is turned away although it is scalar, since read as a number it could pass for a
  // tiny size. Whatever is not numeric becomes 0.0 and so fails the test below, as do negative,
  // infinite and NaN sizes.
  const bool numeric = isScalar(value) && value.typeId() != QMetaType::Bool;
  const double size = numeric ? defaults.doubleForKey(QLatin1String(Keys::DefaultFontSize)) : 0.0;
  if (std::isfinite(size) && size > 0) return size;
  QLOG_ERROR("the stored \"{}\" is not a usable font size; keeping {}", Keys::DefaultFontSize, current);
  return current;
}

std::optional<QString> loadedString(const UserDefaults& defaults, const char* key) {
  auto text = defaults.stringForKey(QLatin1String(key));
  if (!text) QLOG_ERROR("the stored \"{}\" is not a string; keeping the current value", key);
  return text;
}

}  // namespace

// The defaults are registered before loading, so that the getters have them to fall back on when
// nothing is stored.
PreferencesManager::PreferencesManager(UserDefaults& defaults, NotificationCenter& center)
    : defaults_(defaults), center_(center) {
  registerDefaultPreferences();
  setupShortcuts();
  loadPreferences();
}

// The bound actions capture this object, so they are unbound before it goes away.
PreferencesManager::~PreferencesManager() {
  if (shortcutBinder_) {
    for (int binding : shortcutBindings_) shortcutBinder_->unbind(binding);
  }
  defaults_.synchronize();
}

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
      {Keys::DefaultThemeName, QLatin1String(kFallbackThemeName)},
      {Keys::DefaultFontName, QStringLiteral("Helvetica")},
      {Keys::DefaultFontSize, 14.0},
  });
}

void PreferencesManager::setupShortcuts() {
  shortcutBinder_ = &ShortcutBinder::shared();
  const auto bind = [&](const char* key, std::function<void()> action) {
    shortcutBindings_.push_back(shortcutBinder_->bind(defaults_, QLatin1String(key), std::move(action)));
  };
  bind(Keys::ShortcutShowHide, [this] { center_.post(QLatin1String(ShortcutNotifications::ShowHideShortcutFired)); });
  bind(Keys::ShorcutShowHideBrowser,
       [this] { center_.post(QLatin1String(ShortcutNotifications::ShowHideBrowserShortcutFired)); });
  bind(Keys::ShortcutVapelmode, [this] {
    if (!attached_) setVapelMode(!vapelMode_);
  });
  bind(Keys::ShortcutAttach, [this] { setAttached(!attached_); });
  bind(Keys::ShortcutManualProbe, [this] {
    if (manualProbe_) manualProbe_();
  });
}

// The setters write each value back and post its notification even while loading, so observers
// already registered hear of the stored values. The loading_ flag holds back only the synchronize
// in store(), leaving one at the end instead of up to seven. A value that cannot be used gives way
// to the member's current one.
void PreferencesManager::loadPreferences() {
  loading_ = true;
  setShouldShowIfHasNote(loadedBool(defaults_, Keys::ShowIfHasNote, shouldShowIfHasNote_));
  setAttached(loadedBool(defaults_, Keys::Attached, attached_));
  setVapelMode(loadedBool(defaults_, Keys::Vapelmode, vapelMode_));
  setDebugMode(loadedBool(defaults_, Keys::DebugMode, debugMode_));
  if (auto theme = loadedString(defaults_, Keys::DefaultThemeName)) setDefaultThemeName(*theme);
  if (auto font = loadedString(defaults_, Keys::DefaultFontName)) setDefaultFontName(*font);
  setDefaultFontSize(loadedFontSize(defaults_, defaultFontSize_));
  loadPrefferedModes();
  loading_ = false;
  if (!defaults_.synchronize()) QLOG_ERROR("the preferences read at start-up could not be stored again");
}

// All or nothing: with "Doc" stored for one application and the number 5 for another, the loop
// stops at the 5 and both choices are dropped. A key that was never stored also ends in an empty
// map, but without a log line.
void PreferencesManager::loadPrefferedModes() {
  std::map<QString, QString> modes;
  const auto stored = defaults_.dictionaryForKey(Keys::PrefferedModes);
  bool allStrings = bool(stored);
  if (stored) {
    for (auto it = stored->cbegin(); it != stored->cend() && allStrings; ++it) {
      allStrings = it.value().typeId() == QMetaType::QString;
      modes.emplace(it.key(), it.value().toString());
    }
  }
  if (!allStrings) {
    modes.clear();
    // The next saved mode replaces what is stored; say so, since the old choices are then gone.
    if (defaults_.objectForKey(QLatin1String(Keys::PrefferedModes)).isValid()) {
      QLOG_ERROR("the stored \"{}\" is not a dictionary of strings; read as no preferred modes", Keys::PrefferedModes);
    }
  }
  // Assigned even when empty, so that savePrefferedMode has a map to add to.
  prefferedModes_ = std::move(modes);
}

// Document mode is the answer unless exactly "App" is stored for the application; an unknown
// application or any other string gives true.
bool PreferencesManager::isDocModePreferred(const QString& bundleID) const {
  if (!prefferedModes_ || prefferedModes_->empty()) return true;
  auto it = prefferedModes_->find(bundleID);
  if (it == prefferedModes_->end()) return true;
  return it->second != QLatin1String("App");
}

// The stored dictionary is rebuilt from the whole map, so the other applications' modes are
// written again along with this one.
void PreferencesManager::savePrefferedMode(bool isDoc, const QString& bundleID) {
  if (prefferedModes_) (*prefferedModes_)[bundleID] = isDoc ? QStringLiteral("Doc") : QStringLiteral("App");
  QVariantMap stored;
  if (prefferedModes_) {
    for (const auto& [id, mode] : *prefferedModes_) stored.insert(id, mode);
  }
  defaults_.setObject(Keys::PrefferedModes, stored);
  defaults_.synchronize();
}

// The notification comes last, when the member and the defaults both hold the new value, so an
// observer may read either. It is posted even if the value is the same as before.
void PreferencesManager::store(const char* key, const QVariant& value, const char* notification) {
  defaults_.setObject(QLatin1String(key), value);
  if (!loading_) defaults_.synchronize();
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

// An empty name changes the member only: the stored name stays, and no notification goes out.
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

void PreferencesManager::setManualProbe(std::function<void()> probe) { manualProbe_ = std::move(probe); }

// Read from the defaults on each call, with no member copy, so loadPreferences has no part in it.
bool PreferencesManager::hasBeenLaunched() const { return defaults_.boolForKey(Keys::HasBeenLaunched); }

void PreferencesManager::setHasBeenLaunched(bool) {
  defaults_.setBool(Keys::HasBeenLaunched, true);
  defaults_.synchronize();
}

}  // namespace quillet
