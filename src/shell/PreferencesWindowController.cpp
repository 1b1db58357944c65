#include "shell/PreferencesWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QToolBar>

#include "platform/appkit/WindowKeys.h"

namespace quillet {

PreferencesWindowController::PreferencesWindowController(GeneralPreferencesViewController::Collaborators collaborators)
    : collaborators_(collaborators), window_(std::make_unique<QMainWindow>()) {
  window_->setWindowTitle(QStringLiteral("Quillet Preferences"));
  panelSelectToolbar_ = window_->addToolBar(QStringLiteral("Preferences"));
  panelSelectToolbar_->setMovable(false);
  panelSelectToolbar_->setFloatable(false);
  panelSelectToolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  panelSelectToolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  generalToolBarItem_ = panelSelectToolbar_->addAction(QIcon::fromTheme(QStringLiteral("preferences-system")),
                                                       QStringLiteral("General"));
  generalToolBarItem_->setObjectName(QLatin1String(kGeneralIdentifier));
  generalToolBarItem_->setCheckable(true);
  // One selected item at a time, as a preferences toolbar shows it.
  auto* group = new QActionGroup(panelSelectToolbar_);
  group->setExclusive(true);
  group->addAction(generalToolBarItem_);
  QObject::connect(generalToolBarItem_, &QAction::triggered, window_.get(), [this] { showGeneralSettings(); });
  WindowKeys::closeOnEscape(*window_);
  WindowKeys::closeOnCtrlW(*window_);
  windowDidLoad();
}

PreferencesWindowController::~PreferencesWindowController() = default;

void PreferencesWindowController::windowDidLoad() {
  showGeneralSettings();
  // The window takes the size its pane asks for.
  window_->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void PreferencesWindowController::showGeneralSettings() {
  // setChecked emits toggled but not triggered, so checking the item here does not call this
  // method again.
  if (panelSelectToolbar_) generalToolBarItem_->setChecked(true);
  // This is a QPointer, so it reads null again if the pane is destroyed, and a new pane is then
  // made.
  if (!generalPreferencesViewController_) {
    generalPreferencesViewController_ = new GeneralPreferencesViewController(collaborators_);
    generalPreferencesViewController_->setDelegate(this);
  }
  // Setting the same pane again keeps it; the window owns it from here.
  window_->setCentralWidget(generalPreferencesViewController_);
}

QStringList PreferencesWindowController::toolbarSelectableItemIdentifiers() const {
  return {QLatin1String(kGeneralIdentifier)};
}

void PreferencesWindowController::showWindow() { bringToFront(*window_); }

}  // namespace quillet
