#include "browser/AppCell.h"

#include "store/AppIconProvider.h"
#include "store/AppNameProvider.h"

namespace quillet {

void AppCell::setApp(const std::optional<App>& app) {
  if (!app) return;
  app_ = app;
  showContent(AppNameProvider::displayNameForBundleID(app->bundleID), app->bundleID,
              AppIconProvider::iconImagefor(app->bundleID));
}

}  // namespace quillet
