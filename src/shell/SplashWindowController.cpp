#include "shell/SplashWindowController.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "context/GlobalEventTracker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/appkit/WindowKeys.h"
#include "platform/foundation/Resources.h"
#include "platform/log/Logger.h"
#include "platform/workspace/Workspace.h"
#include "shell/SocialController.h"

namespace quillet {
namespace {

// The key of the click registration, whichever side made it.
const void* registrationOf(const ShellWindowController& splash) { return &splash; }

}  // namespace

SplashWindowController::SplashWindowController() : SplashWindowController(Collaborators{}) {}

SplashWindowController::SplashWindowController(Collaborators c)
    : center_(c.center ? *c.center : NotificationCenter::defaultCenter()),
      workspace_(c.workspace ? *c.workspace : Workspace::shared()),
      shortVersion_(std::move(c.shortVersion)) {}

// The click handler holds a reference to this object, so it must not outlive it. This runs even if
// the window was never presented.
SplashWindowController::~SplashWindowController() { stopListening(); }

void SplashWindowController::listenForOutsideClicks(NotificationCenter& center, ShellWindowController& splash) {
  // Removing first keeps one registration per window: presented twice, it still gets a single call
  // per click. The handler refers to the window, so whoever registers it must see it removed
  // before the window is destroyed.
  center.removeObserver(registrationOf(splash));
  center.addObserver(QLatin1String(GlobalEventTracker::Notifications::GlobalMouseClick), registrationOf(splash),
                     [&splash](const Notification&) { splash.handleGlobalMouseDown(); });
}

void SplashWindowController::stopListening() { center_.removeObserver(registrationOf(*this)); }

// "1.2" gives "Version 1.2"; an empty string gives the fallback sentence.
QString SplashWindowController::versionText(const QString& shortVersion) {
  if (shortVersion.isEmpty()) return QStringLiteral("Couldn't get version info");
  return QStringLiteral("Version ") + shortVersion;
}

// Until this has run once, the label and button accessors return null.
QWidget* SplashWindowController::window() {
  if (!window_) windowDidLoad();
  return window_.get();
}

void SplashWindowController::windowDidLoad() {
  QLOG_INFO("");
  window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
  window_->setWindowTitle(QStringLiteral("About Quillet"));
  window_->setObjectName(QStringLiteral("SplashWindow"));
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(window_.get());
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(10);
  auto* icon = new QLabel;
  icon->setPixmap(QIcon(Resources::path(QStringLiteral("icons/com.quilletapp.Quillet.svg"))).pixmap(96, 96));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* name = new QLabel(QStringLiteral("Quillet"));
  QFont nameFont = name->font();
  nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
  nameFont.setBold(true);
  name->setFont(nameFont);
  name->setAlignment(Qt::AlignCenter);
  layout->addWidget(name);
  versionLabel_ = new QLabel;
  versionLabel_->setObjectName(QStringLiteral("versionLabel"));
  versionLabel_->setAlignment(Qt::AlignCenter);
  layout->addWidget(versionLabel_);

  auto* buttons = new QHBoxLayout;
  const auto addButton = [&](const char* title, const char* objectName, void (SplashWindowController::*action)()) {
    auto* button = new QPushButton(QLatin1String(title));
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, window_.get(), [this, action] { (this->*action)(); });
    buttons->addWidget(button);
    return button;
  };
  faceBookButton_ = addButton("Quillet on Social", "faceBookButton", &SplashWindowController::facebookClicked);
  rateButton_ = addButton("Rate Quillet", "rateButton", &SplashWindowController::rateClicked);
  twitterButton_ = addButton("Follow Quillet", "twitterButton", &SplashWindowController::twiiterClicked);
  layout->addLayout(buttons);
  pageMessageLabel_ = new QLabel;
  pageMessageLabel_->setObjectName(QStringLiteral("pageMessageLabel"));
  pageMessageLabel_->setWordWrap(true);
  pageMessageLabel_->setAlignment(Qt::AlignCenter);
  pageMessageLabel_->setStyleSheet(QStringLiteral("color: #a00000;"));
  pageMessageLabel_->hide();
  layout->addWidget(pageMessageLabel_);
  WindowKeys::closeOnEscape(*window_);
  WindowKeys::closeOnCtrlW(*window_);
  WindowKeys::pressOnReturn(*window_, *rateButton_);

  versionLabel_->setText(versionText());
}

void SplashWindowController::presentSplashScreen() {
  QLOG_INFO("");
  listenForOutsideClicks(center_, *this);
  showWindow();
}

void SplashWindowController::showWindow() {
  window();
  pageMessageLabel_->hide();
  bringToFront(*window());
}

void SplashWindowController::dismissSplashScreen() {
  stopListening();
  // Dismissing before the first show finds no window and must not create one. close() only hides
  // the widget, so its parts remain valid.
  if (window_) window_->close();
}

void SplashWindowController::leaveFor(bool (*openPage)(Workspace&)) {
  dismissSplashScreen();
  if (openPage(workspace_)) return;
  // Nothing else would show that the click did anything: the window comes back to say why.
  presentSplashScreen();
  pageMessageLabel_->setText(SocialController::pageNotOpenedText({}));
  pageMessageLabel_->show();
}

void SplashWindowController::facebookClicked() { leaveFor(&SocialController::likeOnFacebook); }
void SplashWindowController::rateClicked() { leaveFor(&SocialController::rateApp); }
void SplashWindowController::twiiterClicked() { leaveFor(&SocialController::tweet); }

}  // namespace quillet
