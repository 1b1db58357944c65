/*
 * Runs update checks on request through an Updater it owns and acts as that updater's delegate.
 * Each check starts with the feed address read from the defaults; the updater's callbacks then
 * write to the log, and only while the debug setting is on. The setting is read in every callback,
 * so switching it takes effect without a new manager.
 */
#include "shell/QLUpdateManager.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"

namespace quillet {
namespace {

constexpr const char* kSeparator = "\n------------\n";

QString orAbsent(const QString& value) { return value.isEmpty() ? QStringLiteral("(null)") : value; }

// A valid parsed date wins; otherwise the item's date string is used, and "(null)" if that is
// empty too.
QString dateText(const AppcastItem& item) {
  if (item.date.isValid()) return item.date.toString(Qt::RFC2822Date);
  return orAbsent(item.dateString);
}

}  // namespace

QLUpdateManager::QLUpdateManager(UserDefaults* defaults) : defaults_(defaults), updater_(std::make_unique<Updater>()) {
  updater_->setDelegate(this);
  // Every check here is one the user asked for from the menu, so its outcome is shown.
  updater_->setShowsAlerts(true);
}

// The updater is destroyed after this body runs, so the delegate is cleared first and its teardown
// has no pointer to a manager already being destroyed.
QLUpdateManager::~QLUpdateManager() { updater_->setDelegate(nullptr); }

UserDefaults& QLUpdateManager::defaults() const { return defaults_ ? *defaults_ : UserDefaults::standard(); }

bool QLUpdateManager::isInDebugMode() const { return defaults().boolForKey(QLatin1String(DefaultsKeys::kDebugMode)); }

QUrl QLUpdateManager::feedURL() const {
  const std::optional<QString> stored = defaults().stringForKey(QLatin1String(DefaultsKeys::kFeedURL));
  // A stored value of only spaces counts as unset, and spaces around an address are dropped.
  if (stored && !stored->trimmed().isEmpty()) return QUrl(stored->trimmed());
  return QUrl(QLatin1String(kDefaultFeedURL));
}

void QLUpdateManager::checkForUpdates(QObject*) {
  updater_->setFeedURL(feedURL());
  updater_->checkForUpdates();
}

// Every item is followed by a separator and one opens the text, so two items give three separators
// and an empty list gives one.
QString QLUpdateManager::itemsText(const QList<AppcastItem>& items) {
  QString text = QLatin1String(kSeparator);
  for (const AppcastItem& item : items) {
    text += QStringLiteral("pubDate: ") + dateText(item) + QLatin1Char('\n');
    text += QStringLiteral("item description: ") + orAbsent(item.itemDescription) + QLatin1Char('\n');
    text += QStringLiteral("update URL: ") + orAbsent(item.fileURL.toString());
    text += QLatin1String(kSeparator);
  }
  return text;
}

void QLUpdateManager::didFinishLoadingAppcast(Updater& updater, const Appcast& appcast) {
  if (!isInDebugMode()) return;
  QLOG_INFO("Quillet Updater: Fetched update info from {}", updater.feedURL().toString());
  if (!appcast.items.isEmpty()) QLOG_INFO("Quillet Updater: found {} versions.", appcast.items.size());
  QLOG_INFO("Quillet Updater: retrieved {}", itemsText(appcast.items));
}

void QLUpdateManager::didNotFindUpdate(Updater&) {
  if (!isInDebugMode()) return;
  QLOG_INFO("Quillet Updater: No update was found!");
}

void QLUpdateManager::didFindValidUpdate(Updater&, const AppcastItem&) {
  if (!isInDebugMode()) return;
  QLOG_INFO("Quillet Updater: found valid update");
}

void QLUpdateManager::didAbortWithError(Updater&, const UpdateError& error) {
  if (!isInDebugMode()) return;
  QLOG_INFO("Quillet Updater: {}", error.description);
}

void QLUpdateManager::failedToDownloadUpdate(Updater&, const AppcastItem&, const UpdateError& error) {
  if (!isInDebugMode()) return;
  QLOG_INFO("Quillet Updater: {}", error.description);
}

}  // namespace quillet
