/*
 * Checks that each static operation of SocialController hands one page to the shared Workspace.
 * The operations take no arguments, so ScopedShared puts a recording fake in the shared place for
 * the length of the test.
 */
#include "shell/SocialController.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeWorkspace.h"
#include "platform/foundation/Shared.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

TEST(SocialController, EachOperationOpensItsPageThroughTheDesktopsWorkspace) {
  FakeWorkspace desktop;
  ScopedShared<Workspace> shared{desktop};
  const struct {
    void (*open)();
    QUrl page;
  } rows[] = {
      {&SocialController::likeOnFacebook, URLProvider::facebookURL()},
      {&SocialController::rateApp, URLProvider::rateUsURL()},
      {&SocialController::tweet, URLProvider::twitterURL()},
  };
  for (const auto& row : rows) {
    // Emptied for each row, so the exact list comparison proves one open per call.
    desktop.opened.clear();
    row.open();
    EXPECT_EQ(desktop.opened, QStringList{row.page.toString()});
  }
  // A page the desktop cannot open is not retried or reported.
  desktop.openSucceeds = false;
  desktop.opened.clear();
  SocialController::tweet();
  EXPECT_EQ(desktop.opened, QStringList{URLProvider::twitterURL().toString()});
}

}  // namespace
}  // namespace quillet
