#pragma once

#include <QString>
#include <memory>

#include "widgets/ShellWindowController.h"

class QLabel;
class QPushButton;
class QWidget;

namespace quillet {

class NotificationCenter;
class Workspace;

// The about window: the version and three buttons to the product's pages. While it is presented,
// a click in another application dismisses it, and so does each of its buttons, before the page
// opens; a page that cannot be opened brings it back, saying why. The window is made on first use
// and kept when it closes.
class SplashWindowController : public ShellWindowController {
 public:
  struct Collaborators {
    NotificationCenter* center = nullptr;  // null: the default center
    Workspace* workspace = nullptr;        // null: the desktop's
    // The version the build carries; empty when it carries none.
    QString shortVersion = QStringLiteral(QUILLET_VERSION);
  };

  SplashWindowController();
  explicit SplashWindowController(Collaborators collaborators);
  ~SplashWindowController() override;
  SplashWindowController(const SplashWindowController&) = delete;
  SplashWindowController& operator=(const SplashWindowController&) = delete;

  // Registers `splash` for clicks in other applications in place of an earlier registration, so
  // that however often it is presented, the first click is its one way out.
  static void listenForOutsideClicks(NotificationCenter& center, ShellWindowController& splash);

  // Listens for outside clicks, then shows the window.
  void presentSplashScreen();
  // Stops listening and closes the window.
  void dismissSplashScreen();
  // Only shows the window; whoever presents it registers it.
  void showWindow() override;
  void handleGlobalMouseDown() override { dismissSplashScreen(); }

  QString versionText() const { return versionText(shortVersion_); }
  static QString versionText(const QString& shortVersion);

  // The buttons: each dismisses the window, then opens its page.
  void facebookClicked();
  void rateClicked();
  void twiiterClicked();

  // The window, made on first use.
  QWidget* window();
  QLabel* versionLabel() const { return versionLabel_; }
  QPushButton* faceBookButton() const { return faceBookButton_; }
  QPushButton* rateButton() const { return rateButton_; }
  QPushButton* twitterButton() const { return twitterButton_; }
  // Why the last page asked for was not opened; hidden while there is nothing to say.
  QLabel* pageMessageLabel() const { return pageMessageLabel_; }

 private:
  void windowDidLoad();
  void stopListening();
  // Leaves by a button: no longer listening, the window closed, then the page.
  void leaveFor(bool (*openPage)(Workspace&));

  NotificationCenter& center_;
  Workspace& workspace_;
  QString shortVersion_;
  std::unique_ptr<QWidget> window_;
  // The window's parts, owned by it.
  QLabel* versionLabel_ = nullptr;
  QPushButton* faceBookButton_ = nullptr;
  QPushButton* rateButton_ = nullptr;
  QPushButton* twitterButton_ = nullptr;
  QLabel* pageMessageLabel_ = nullptr;
};

}  // namespace quillet
