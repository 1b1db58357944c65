/*
 * Takes over or makes a settings menu controller and strips the Quit action from its menu.
 */
#include "shell/DockMenuController.h"

#include <QMenu>

#include "platform/foundation/Shared.h"
#include "shell/SettingsMenuController.h"

namespace quillet {

// menu_ is read out of the controller, so menuController_ must stay declared before it.
DockMenuController::DockMenuController(std::unique_ptr<SettingsMenuController> menuController)
    : menuController_(menuController ? std::move(menuController) : std::make_unique<SettingsMenuController>()),
      menu_(&menuController_->settingsMenu()) {
  menu_->removeAction(menuController_->quitMenuItem());
}

DockMenuController::~DockMenuController() = default;

DockMenuController& DockMenuController::shared() {
  return Shared<DockMenuController>::get([] { return new DockMenuController; });
}

}  // namespace quillet
