#pragma once

namespace quillet {

class Workspace;

// The product's three pages on the web, opened in the user's browser. What the workspace answers
// is not looked at: a page that cannot be opened is simply not shown.
class SocialController {
 public:
  // The rating page on the software catalogue site.
  static void rateApp(Workspace& workspace);
  // The page on the social network.
  static void likeOnFacebook(Workspace& workspace);
  // The profile on the microblogging service.
  static void tweet(Workspace& workspace);

  // The same, through the desktop's workspace.
  static void rateApp();
  static void likeOnFacebook();
  static void tweet();
};

}  // namespace quillet
