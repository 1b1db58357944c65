#pragma once

#include <memory>

class QMenu;

namespace quillet {

class SettingsMenuController;

// The Dock's menu: a settings menu of the Dock's own without its Quit item. The menu is that
// settings menu object itself, so everything its controller changes later shows in the Dock.
class DockMenuController {
 public:
  // Desktop file the docks know the application by, and where its dock menu is published.
  static constexpr const char* kDesktopFileName = "com.quilletapp.Quillet.desktop";
  static constexpr const char* kLauncherEntryPath = "/com/quilletapp/Quillet/LauncherEntry";

  // Takes a fully set-up settings menu controller; none given: a new one over the shared services.
  explicit DockMenuController(std::unique_ptr<SettingsMenuController> menuController = nullptr);
  ~DockMenuController();
  DockMenuController(const DockMenuController&) = delete;
  DockMenuController& operator=(const DockMenuController&) = delete;

  // Made on the first request.
  static DockMenuController& shared();

  SettingsMenuController& menuController() const { return *menuController_; }
  QMenu& menu() const { return *menu_; }
  void setMenu(QMenu& menu) { menu_ = &menu; }

 private:
  std::unique_ptr<SettingsMenuController> menuController_;
  QMenu* menu_ = nullptr;
};

}  // namespace quillet
