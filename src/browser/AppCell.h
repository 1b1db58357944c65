#pragma once

#include <optional>

#include "store/App.h"
#include "widgets/ItemCell.h"

namespace quillet {

// One row of the application list: the application's display name and icon, its bundle id as
// the tool tip. An application whose desktop file is gone shows the fallback name and the
// generic application icon.
class AppCell : public ItemCell {
  Q_OBJECT

 public:
  using ItemCell::ItemCell;

  const std::optional<App>& app() const { return app_; }
  // None leaves the cell as it was.
  void setApp(const std::optional<App>& app);
  // The same with the name and icon already known.
  void setApp(const App& app, const QString& displayName, const QIcon& icon);

 private:
  std::optional<App> app_;
};

}  // namespace quillet
