/*
 * Opens each of the product's pages by handing its address from URLProvider to a workspace, either
 * the caller's or the shared one.
 */
#include "shell/SocialController.h"

#include "platform/workspace/Workspace.h"
#include "store/URLProvider.h"

namespace quillet {

void SocialController::rateApp(Workspace& workspace) { workspace.openURL(URLProvider::rateUsURL()); }
void SocialController::likeOnFacebook(Workspace& workspace) { workspace.openURL(URLProvider::facebookURL()); }
void SocialController::tweet(Workspace& workspace) { workspace.openURL(URLProvider::twitterURL()); }

// The short forms only supply the shared workspace, so a changed address needs editing in one
// place.
void SocialController::rateApp() { rateApp(Workspace::shared()); }
void SocialController::likeOnFacebook() { likeOnFacebook(Workspace::shared()); }
void SocialController::tweet() { tweet(Workspace::shared()); }

}  // namespace quillet
