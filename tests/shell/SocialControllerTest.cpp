#include "shell/SocialController.h"

#include <QApplication>
#include <QMessageBox>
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
    bool (*open)();
    QUrl page;
  } rows[] = {
      {&SocialController::likeOnFacebook, URLProvider::facebookURL()},
      {&SocialController::rateApp, URLProvider::rateUsURL()},
      {&SocialController::tweet, URLProvider::twitterURL()},
  };
  for (const auto& row : rows) {
    desktop.opened.clear();
    EXPECT_TRUE(row.open());
    EXPECT_EQ(desktop.opened, QStringList{row.page.toString()});
  }
  // A page the desktop cannot open is not retried; the caller learns of it.
  desktop.openSucceeds = false;
  desktop.opened.clear();
  EXPECT_FALSE(SocialController::tweet());
  EXPECT_EQ(desktop.opened, QStringList{URLProvider::twitterURL().toString()});
}

QList<QMessageBox*> shownMessages() {
  QList<QMessageBox*> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) shown << box;
  return shown;
}

// When no program opens web pages, the support page's menu items would do nothing that shows: a
// message says so and gives the page's address.
TEST(SocialController, TheSupportPageOpensOrAMessageSaysWhyNotAndWhereItIs) {
  FakeWorkspace desktop;
  EXPECT_TRUE(SocialController::support(desktop));
  EXPECT_EQ(desktop.opened, QStringList{URLProvider::supportURL().toString()});
  EXPECT_TRUE(shownMessages().isEmpty());

  desktop.openSucceeds = false;
  EXPECT_FALSE(SocialController::support(desktop));
  const QList<QMessageBox*> shown = shownMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first()->text().contains("no program on this computer opens web pages"))
      << shown.first()->text().toStdString();
  EXPECT_TRUE(shown.first()->text().contains(URLProvider::supportURL().toString()));
  EXPECT_FALSE(shown.first()->isModal()) << "nothing waits for it";
  shown.first()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shownMessages().isEmpty());
}

}  // namespace
}  // namespace quillet
