#pragma once

#include <QString>

class QUrl;

namespace quillet {

class Workspace;

// The product's pages on the web, opened in the user's browser. Each answers whether the desktop
// opened its page: when no program here opens web pages, whoever asked says so where the user
// looks, since nothing else would show.
class SocialController {
 public:
  // The rating page on the software catalogue site.
  static bool rateApp(Workspace& workspace);
  // The page on the social network.
  static bool likeOnFacebook(Workspace& workspace);
  // The profile on the microblogging service.
  static bool tweet(Workspace& workspace);
  // The support page; when it cannot be opened, a message says so and names the page.
  static bool support(Workspace& workspace);

  // The same, through the desktop's workspace.
  static bool rateApp();
  static bool likeOnFacebook();
  static bool tweet();

  // What the user is told when a page could not be opened; with the page's address when given.
  static QString pageNotOpenedText(const QUrl& page);
};

}  // namespace quillet
