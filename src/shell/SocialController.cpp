/*
 * Each page opener takes its address from URLProvider and returns what Workspace::openURL answers;
 * the overloads without an argument pass the shared workspace. Only support reports a failure
 * itself, in a message box, so callers of the others have to act on false.
 */
#include "shell/SocialController.h"

#include <QMessageBox>
#include <QUrl>

#include "platform/workspace/Workspace.h"
#include "store/URLProvider.h"

namespace quillet {

bool SocialController::rateApp(Workspace& workspace) { return workspace.openURL(URLProvider::rateUsURL()); }
bool SocialController::likeOnFacebook(Workspace& workspace) { return workspace.openURL(URLProvider::facebookURL()); }
bool SocialController::tweet(Workspace& workspace) { return workspace.openURL(URLProvider::twitterURL()); }

bool SocialController::support(Workspace& workspace) {
  const QUrl page = URLProvider::supportURL();
  if (workspace.openURL(page)) return true;
  // Not modal: it comes from a menu, and nothing waits for the answer.
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillet"), pageNotOpenedText(page), QMessageBox::Ok);
  // The box has no parent and no pointer to it is kept, so closing it has to delete it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Returns at once, so the caller gets false while the box is still open.
  box->show();
  return false;
}

bool SocialController::rateApp() { return rateApp(Workspace::shared()); }
bool SocialController::likeOnFacebook() { return likeOnFacebook(Workspace::shared()); }
bool SocialController::tweet() { return tweet(Workspace::shared()); }

QString SocialController::pageNotOpenedText(const QUrl& page) {
  QString text = QObject::tr("The page could not be opened: no program on this computer opens web pages.");
  // The leading space separates this from the first sentence, which stands alone for an empty URL.
  if (!page.isEmpty()) text += QObject::tr(" It is at %1").arg(page.toString());
  return text;
}

}  // namespace quillet
