#include "shell/SplashWindowController.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "platform/fake/FakeWorkspace.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

using Clicks = GlobalEventTracker::Notifications;

// Writes down, at each page it is asked to open, whether the about window was still up and
// still listening for clicks elsewhere.
class WatchingWorkspace : public FakeWorkspace {
 public:
  // When empty, pages are just recorded; when set, its answer is stored for each openURL call.
  std::function<QString()> stateAtOpen;
  QStringList states;
  bool openURL(const QUrl& url) override {
    // Sampled before the base class records the page, so the string describes what the controller
    // had already done when it made the call.
    if (stateAtOpen) states << stateAtOpen();
    return FakeWorkspace::openURL(url);
  }
};

// The controllers made here point at the fixture's center and workspace. They are locals of the
// test bodies, so they are gone before those members are destroyed.
class SplashWindowControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<SplashWindowController> make(const QString& version = QStringLiteral("2.0")) {
    return std::make_unique<SplashWindowController>(SplashWindowController::Collaborators{&h.center, &desktop, version});
  }
  // Observers of outside clicks besides those the harness's own components hold.
  std::size_t listeners() const { return h.center.observerCount(QLatin1String(Clicks::GlobalMouseClick)) - baseline; }
  void clickElsewhere() { h.events.sendGlobal(FakeGlobalEventSource::click()); }
  void clickInside() { h.events.sendLocal(FakeGlobalEventSource::click()); }

  test::ContextHarness h;
  WatchingWorkspace desktop;
  // Declared after the harness so that it counts what the harness has already registered, and
  // before a test can make a controller. With that number subtracted, listeners() is 0 until a
  // splash window registers.
  std::size_t baseline = h.center.observerCount(QLatin1String(Clicks::GlobalMouseClick));
};

// An empty version string selects the fallback sentence; otherwise the string follows "Version "
// unchanged, so "0.1.0" gives "Version 0.1.0".
TEST_F(SplashWindowControllerTest, TheLabelShowsTheBuildsVersionOrSaysThereIsNone) {
  const struct {
    const char* version;
    const char* text;
  } rows[] = {{"2.0", "Version 2.0"}, {"0.1.0", "Version 0.1.0"}, {"", "Couldn't get version info"}};
  for (const auto& row : rows) {
    auto splash = make(QLatin1String(row.version));
    EXPECT_EQ(splash->versionText(), QLatin1String(row.text));
    ASSERT_TRUE(splash->window());
    EXPECT_EQ(splash->versionLabel()->text(), QLatin1String(row.text));
  }
  // Unless told otherwise, the version is the one this build was made with.
  EXPECT_EQ(SplashWindowController().versionText(), QStringLiteral("Version " QUILLET_VERSION));
}

TEST_F(SplashWindowControllerTest, EachButtonClosesTheWindowAndStopsListeningBeforeItsPageOpens) {
  const struct {
    QPushButton* (SplashWindowController::*button)() const;
    QUrl page;
  } rows[] = {
      {&SplashWindowController::faceBookButton, URLProvider::facebookURL()},
      {&SplashWindowController::rateButton, URLProvider::rateUsURL()},
      {&SplashWindowController::twitterButton, URLProvider::twitterURL()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page.toString().toStdString());
    auto splash = make();
    desktop.opened.clear();
    desktop.states.clear();
    // The lambda holds the loop's local controller by reference, so it is cleared at the end of
    // the row, before that controller is destroyed. The expected sample is "closed, 0 listening":
    // hiding and unregistering both come before the page opens.
    desktop.stateAtOpen = [&] {
      return QStringLiteral("%1, %2 listening").arg(QLatin1String(splash->window()->isVisible() ? "shown" : "closed")).arg(listeners());
    };
    splash->presentSplashScreen();
    ASSERT_TRUE(splash->window()->isVisible());
    EXPECT_EQ(listeners(), 1u);
    // A real mouse click is sent, so the button's connection is tested along with the action
    // behind it.
    QTest::mouseClick((splash.get()->*row.button)(), Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{row.page.toString()});
    EXPECT_EQ(desktop.states, QStringList{"closed, 0 listening"});
    desktop.stateAtOpen = nullptr;
  }
  // Three different pages, each a web page.
  EXPECT_EQ(QSet<QUrl>({URLProvider::facebookURL(), URLProvider::rateUsURL(), URLProvider::twitterURL()}).size(), 3);
}

// Return presses the default button, the rating page's; Escape and Ctrl+W only close the window.
TEST_F(SplashWindowControllerTest, ReturnPressesTheDefaultButtonAndEscapeOrCtrlWCloseTheWindow) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList opened;
  } rows[] = {
      {Qt::Key_Return, {}, {URLProvider::rateUsURL().toString()}},
      {Qt::Key_Escape, {}, {}},
      {Qt::Key_W, Qt::ControlModifier, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    auto splash = make();
    desktop.opened.clear();
    splash->presentSplashScreen();
    if (!QTest::qWaitForWindowActive(splash->window())) GTEST_SKIP() << "the offscreen platform gave the window no focus";
    EXPECT_TRUE(splash->rateButton()->isDefault());
    QTest::keyClick(splash->window(), row.key, row.modifiers);
    EXPECT_FALSE(splash->window()->isVisible());
    EXPECT_EQ(desktop.opened, row.opened);
  }
}

// With no program to open web pages, a button would seem to do nothing but close the window: it
// comes back, listening again, and says why.
TEST_F(SplashWindowControllerTest, APageThatCannotBeOpenedBringsTheWindowBackWithTheReason) {
  auto splash = make();
  desktop.openSucceeds = false;
  splash->presentSplashScreen();
  EXPECT_TRUE(splash->pageMessageLabel()->isHidden());
  QTest::mouseClick(splash->rateButton(), Qt::LeftButton);
  EXPECT_EQ(desktop.opened, QStringList{URLProvider::rateUsURL().toString()});
  EXPECT_TRUE(splash->window()->isVisible());
  EXPECT_FALSE(splash->pageMessageLabel()->isHidden());
  EXPECT_TRUE(splash->pageMessageLabel()->text().contains("no program on this computer opens web pages"))
      << splash->pageMessageLabel()->text().toStdString();
  EXPECT_EQ(listeners(), 1u);
  clickElsewhere();
  EXPECT_FALSE(splash->window()->isVisible());

  // Once a page opens, or the window is shown again, the reason is gone.
  splash->showWindow();
  EXPECT_TRUE(splash->pageMessageLabel()->isHidden());
  desktop.openSucceeds = true;
  QTest::mouseClick(splash->twitterButton(), Qt::LeftButton);
  EXPECT_FALSE(splash->window()->isVisible());
}

TEST_F(SplashWindowControllerTest, PresentedTwiceItIsOneWindowThatTheFirstClickElsewhereCloses) {
  auto splash = make();
  splash->presentSplashScreen();
  // The widget pointer is kept to show that the second presentation reuses the same window. The
  // count must stay at 1, since a doubled registration would leave one behind after the first
  // outside click.
  QWidget* window = splash->window();
  splash->presentSplashScreen();
  EXPECT_EQ(splash->window(), window);
  EXPECT_EQ(listeners(), 1u) << "presenting again replaces the registration";

  clickInside();
  EXPECT_TRUE(window->isVisible()) << "a click on the window itself leaves it up";
  clickElsewhere();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(listeners(), 0u);

  // Shown again after it went, it goes again at the next click.
  splash->presentSplashScreen();
  EXPECT_TRUE(window->isVisible());
  clickElsewhere();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(SplashWindowControllerTest, EveryWayOutEndsTheRegistration) {
  // Closed by its own close button, it keeps listening until the next click elsewhere.
  auto closed = make();
  closed->presentSplashScreen();
  // This closes the widget itself rather than calling dismissSplashScreen, which is why the count
  // is still 1 on the next line.
  closed->window()->close();
  EXPECT_EQ(listeners(), 1u);
  clickElsewhere();
  EXPECT_EQ(listeners(), 0u);
  EXPECT_FALSE(closed->window()->isVisible());

  // The first controller is still alive but holds no registration by now, so the count below
  // belongs to this one alone.
  auto dismissed = make();
  dismissed->presentSplashScreen();
  dismissed->dismissSplashScreen();
  EXPECT_FALSE(dismissed->window()->isVisible());
  EXPECT_EQ(listeners(), 0u);

  // A controller that goes while listening leaves nothing behind that a click could reach.
  auto gone = make();
  gone->presentSplashScreen();
  gone.reset();
  EXPECT_EQ(listeners(), 0u);
  // Nothing is expected of this click except that it returns: a registration left behind would
  // call into a destroyed controller.
  clickElsewhere();
}

// Registration and showing are separate steps here, done by hand in the order listen, then show.
// Presenting afterwards must replace the outside registration and not add a second, or the button
// would bring the count down to 1 instead of 0.
TEST_F(SplashWindowControllerTest, ARegistrationMadeForItByAnotherIsTheOneItsWaysOutRemove) {
  auto splash = make();
  SplashWindowController::listenForOutsideClicks(h.center, *splash);
  splash->showWindow();
  EXPECT_EQ(listeners(), 1u) << "showing the window registers nothing more";
  splash->presentSplashScreen();
  EXPECT_EQ(listeners(), 1u);
  QTest::mouseClick(splash->twitterButton(), Qt::LeftButton);
  EXPECT_EQ(listeners(), 0u);
}

}  // namespace
}  // namespace quillet
