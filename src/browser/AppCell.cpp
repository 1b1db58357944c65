/*
 * Fills a row in two steps: the bundle id is looked up for name and icon, then the app is stored
 * and shown.
 */
#include "browser/AppCell.h"

#include "store/AppIconProvider.h"
#include "store/AppNameProvider.h"

namespace quillet {

void AppCell::setApp(const std::optional<App>& app) {
  if (!app) return;
  setApp(*app, AppNameProvider::displayNameForBundleID(app->bundleID), AppIconProvider::iconImagefor(app->bundleID));
}

void AppCell::setApp(const App& app, const QString& displayName, const QIcon& icon) {
  app_ = app;
  showContent(displayName, app.bundleID, icon);
}

}  // namespace quillet
