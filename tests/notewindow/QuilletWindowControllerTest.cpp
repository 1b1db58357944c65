#include "notewindow/QuilletWindowController.h"

#include "notewindow/NoteWindowFixture.h"

namespace quillet {
namespace {

class QuilletWindowControllerTest : public test::NoteWindowFixture {
 protected:
  // The notifications the recorders listen for. The keyboard request is among them, so a list with
  // mode switches alone also proves that the keyboard was not asked for.
  QStringList modeSwitches{"SwitchToAppMode", "SwitchToDocMode", "FirstResponderRequest"};
};

TEST_F(QuilletWindowControllerTest, TheFirstToggleOfADetachedWindowWithNoStoredPlaceHangsItUnderTheStatusItem) {
  h.preferences.setAttached(false);
  ASSERT_FALSE(window->attached());
  // The window may have stored a place already; without this it would open there instead of under
  // the status item.
  h.defaults.removeObject(QuilletWindow::DefaultsKeys::WindowOrigin);
  h.center.post("StatusItemClicked");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->attached());
  // Hanging under the status item is for the window only; the user's preference stays detached.
  EXPECT_FALSE(h.preferences.attached());
  // The window is centred on the status item, 1011 - 125 = 886, and its top meets the item's lower
  // edge at 22.
  EXPECT_EQ(window->frame(), QRectF(886, 22, 250, 250));
  EXPECT_TRUE(content().popOverArrowView()->isVisible());

  h.center.post("StatusItemClicked");
  EXPECT_FALSE(window->isVisible());
  anchor = QRectF(200, 0, 22, 22);  // the status item moved meanwhile
  h.center.post("StatusItemClicked");
  EXPECT_TRUE(window->isVisible());
  // The new item spans 200 to 222 with its centre at 211, and 211 - 125 = 86. The position is
  // worked out again on opening, not remembered.
  EXPECT_EQ(window->frame().topLeft(), QPointF(86, 22));
}

TEST_F(QuilletWindowControllerTest, AnAttachedWindowFollowsTheStatusItemWhenItMoves) {
  h.center.post("StatusItemClicked");
  ASSERT_TRUE(window->isVisible());
  ASSERT_EQ(window->frame(), QRectF(886, 22, 250, 250));
  auto* arrow = content().popOverArrowView();
  anchor = QRectF(300, 0, 22, 22);  // the panel re-laid its icons
  h.center.post("StatusItemDidMove");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frame(), QRectF(186, 22, 250, 250));
  ASSERT_TRUE(arrow->tipX());
  EXPECT_DOUBLE_EQ(*arrow->tipX(), 311.0 - 186.0) << "the arrow points at the icon again";

  // A free-standing window stays where the user put it.
  h.preferences.setAttached(false);
  const QRectF detached = window->frame();
  anchor = QRectF(900, 0, 22, 22);
  h.center.post("StatusItemDidMove");
  EXPECT_EQ(window->frame(), detached);
}

TEST_F(QuilletWindowControllerTest, ADetachedWindowOpensWhereItWasAndOffScreenPlacesAreBroughtBack) {
  h.preferences.setAttached(false);
  // The second row ends at 1030 because a window 250 wide then reaches exactly 1280, the screen's
  // right edge. A string that is no point counts as the origin.
  const struct {
    QString stored;
    QPointF expected;
  } cases[] = {
      {"{300, 200}", {300, 200}},
      {"{5000, -3000}", {1030, 0}},  // off every screen: moved fully onto the one there is
      {"nonsense", {0, 0}},
  };
  for (const auto& c : cases) {
    h.defaults.setString(QuilletWindow::DefaultsKeys::WindowOrigin, c.stored);
    test::LogCapture log;
    controller->toggleWindowVisibility();
    EXPECT_TRUE(window->isVisible()) << c.stored.toStdString();
    EXPECT_EQ(window->frame().topLeft(), c.expected) << c.stored.toStdString();
    EXPECT_FALSE(window->attached());
    EXPECT_EQ(log.contains("off the screens"), c.stored.startsWith("{5000"));
    // Closes the window again, so the next row opens it and reads its own stored place.
    controller->toggleWindowVisibility();
  }
}

TEST_F(QuilletWindowControllerTest, TheShortcutThatOpensTheWindowAsksForTheKeyboard) {
  test::RecordingObserver posts(h.center, modeSwitches);
  h.center.post("ShowHideShortcutFired");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(posts.names(), QStringList{"FirstResponderRequest"});
  posts.clear();
  // The same shortcut now closes the window, and closing must not ask for the keyboard.
  h.center.post("ShowHideShortcutFired");
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(posts.names().isEmpty());
}

TEST_F(QuilletWindowControllerTest, TheContextPopsTheWindowUpOnlyWithShowIfHasNote) {
  // Each entry is an application and a document joined by a bar; an application's own note carries
  // the application's id on both sides.
  notes = {"org.example.Writer|org.example.Writer", "org.example.Writer|/doc/a", "org.example.Viewer|/doc/b",
           "org.example.Editor|org.example.Editor"};
  // The expected switches follow from the notes above: Writer has both kinds and gets both,
  // application first, while Viewer has only a document note and Editor only its own. The last two
  // rows have no note, so the first of them closes the window and the second leaves it closed.
  const struct {
    QString app, doc;
    QStringList posts;
    bool visibleAfter;
  } cases[] = {
      {"org.example.Writer", "/doc/a", {"SwitchToAppMode", "SwitchToDocMode"}, true},
      {"org.example.Viewer", "/doc/b", {"SwitchToDocMode"}, true},
      {"org.example.Editor", "/doc/none", {"SwitchToAppMode"}, true},
      {"org.example.Other", "", {}, false},  // a visible window closes
      {"org.example.Other", "/doc/x", {}, false},
  };
  h.preferences.setShouldShowIfHasNote(true);
  for (const auto& c : cases) {
    test::RecordingObserver posts(h.center, modeSwitches);
    h.installApp(c.app);
    h.workspace.activate(c.app);
    if (!c.doc.isEmpty()) {
      posts.clear();  // what the document's context brings
      // The script supplies the document the application reports when probed.
      h.addScript(c.app, c.doc.toUtf8());
      h.observer.probeDocument();
      // The answer arrives through the event loop, so the test waits until the context has the
      // document before looking at the posts.
      ASSERT_TRUE(test::spinUntil([&] { return h.observer.currentContext().docID == c.doc; }));
    }
    EXPECT_EQ(posts.names(), c.posts) << c.app.toStdString() << " " << c.doc.toStdString();
    EXPECT_EQ(window->isVisible(), c.visibleAfter) << c.app.toStdString() << " " << c.doc.toStdString();
  }

  window->hide();
  h.preferences.setShouldShowIfHasNote(false);
  test::RecordingObserver posts(h.center, modeSwitches);
  // Writer has a note, so only the switched-off preference keeps the window closed.
  h.workspace.activate(QStringLiteral("org.example.Writer"));
  EXPECT_TRUE(posts.names().isEmpty());
  EXPECT_FALSE(window->isVisible());
}

// Brought up by the user, the window first has the document in front looked up again; what that
// finds does not put the window away, even when "show if has note" would for a note-less document.
TEST_F(QuilletWindowControllerTest, BroughtUpTheWindowHoldsTheContextOfTheDocumentInFrontNow) {
  h.preferences.setShouldShowIfHasNote(true);
  notes = {"org.example.Term|/proj2"};
  const QString script = h.addScript("org.example.Term", "/proj2");
  h.workspace.activate("org.example.Term");
  ASSERT_TRUE(test::spinUntil([&] { return h.observer.currentContext().docID == "/proj2"; }));
  const struct {
    const char* request;
    const char* folder;
  } cases[] = {{"ShowHideShortcutFired", "/proj3"}, {"StatusItemClicked", "/proj4"}};
  for (const auto& c : cases) {
    window->hide();
    h.runner.setOutput(script, c.folder);
    const auto runs = h.runner.runs().size();
    h.center.post(QLatin1String(c.request));
    EXPECT_TRUE(window->isVisible()) << c.request;
    EXPECT_EQ(h.observer.currentContext().docID, QLatin1String(c.folder)) << c.request;
    EXPECT_EQ(h.runner.runs().size(), runs + 1) << c.request;
  }
}

TEST_F(QuilletWindowControllerTest, AClickElsewhereHidesOnlyAnAttachedWindowWithoutShowIfHasNote) {
  // Of the four combinations just one hides the window: attached, and not following notes.
  const struct {
    bool attached, showIfHasNote, visibleAfter;
  } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}, {false, true, true}};
  for (const auto& c : cases) {
    h.preferences.setAttached(c.attached);
    h.preferences.setShouldShowIfHasNote(c.showIfHasNote);
    // Shown again in each round, because the click of an earlier one may have hidden it.
    controller->showWindow();
    h.center.post("GlobalMouseClick");
    EXPECT_EQ(window->isVisible(), c.visibleAfter) << c.attached << c.showIfHasNote;
  }
}

TEST_F(QuilletWindowControllerTest, VapelModeDimsADetachedWindowAtRestAndAttachingMakesItOpaque) {
  h.preferences.setAttached(false);
  h.preferences.setVapelMode(true);
  // 0.3 of 255 is 76.5, so the stored step gives about 0.298 or 0.302, hence the tolerance; full
  // opacity is a whole step and can be compared exactly.
  EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01);  // kept in 8 bits
  h.center.post("QLNotesWindowMouseEnteredNotification");
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
  h.center.post("QLNotesWindowMouseExitedNotification");
  EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01);  // kept in 8 bits

  h.preferences.setAttached(true);
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
  // Vapel mode is still on here. Neither its notification nor the mouse leaving may dim the window
  // while it is attached.
  h.center.post("VapelmodeChanged");
  h.center.post("QLNotesWindowMouseExitedNotification");
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
}

// A new process makes the window at the screen's origin: every way it shows next (the status
// item, the shortcut, the context popping it up) finds it where it was left.
TEST_F(QuilletWindowControllerTest, AtStartADetachedWindowGoesBackWhereItWasLeft) {
  notes = {"org.example.Writer|org.example.Writer"};
  h.preferences.setShouldShowIfHasNote(true);
  const char* shows[] = {"StatusItemClicked", "ShowHideShortcutFired", "ContextChanged"};
  for (const char* show : shows) {
    h.preferences.setAttached(false);
    h.defaults.setString(QuilletWindow::DefaultsKeys::WindowOrigin, "{1030, 23}");
    QuilletWindow fresh(QuilletWindow::Collaborators{&h.preferences, &h.defaults, [this] { return anchor; },
                                                      [] { return QList<QRectF>{kScreen}; }});
    QuilletWindowController::Collaborators c;
    c.preferences = &h.preferences;
    c.center = &h.center;
    c.defaults = &h.defaults;
    c.currentContext = [] { return NoteContext{QStringLiteral("org.example.Writer"), QString()}; };
    c.hasNoteFor = [this](const QString& app, const QString& doc) { return notes.contains(app + "|" + doc); };
    c.content.themeManager = &h.themes;
    c.screens = [] { return QList<QRectF>{kScreen}; };
    window->hide();
    controller.reset();  // one controller hears the posts
    QuilletWindowController started(fresh, std::move(c));
    started.restorePlacement();
    EXPECT_FALSE(fresh.attached()) << show;
    h.center.post(show);
    EXPECT_TRUE(fresh.isVisible()) << show;
    EXPECT_EQ(fresh.frame().topLeft(), QPointF(1030, 23)) << show;
    EXPECT_EQ(storedOrigin(), "{1030, 23}") << show;
  }
}

// Translucency is not kept waiting for the pointer to cross a window that showed or detached by
// itself.
TEST_F(QuilletWindowControllerTest, VapelModeDimsADetachedWindowAsItShowsOrDetaches) {
  h.preferences.setVapelMode(true);
  h.preferences.setShouldShowIfHasNote(true);
  notes = {"org.example.Writer|org.example.Writer"};

  h.preferences.setAttached(true);
  controller->showWindow();
  ASSERT_DOUBLE_EQ(window->windowOpacity(), 1.0);
  h.preferences.setAttached(false);  // Detach, from a menu away from the note
  EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01) << "detached in place";

  controller->close();
  window->setWindowOpacity(1.0);  // as a new process makes it
  controller->restorePlacement();
  EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01) << "at start";
  window->setWindowOpacity(1.0);
  h.installApp("org.example.Writer");
  h.workspace.activate("org.example.Writer");
  ASSERT_TRUE(window->isVisible()) << "popped up for its note";
  EXPECT_NEAR(window->windowOpacity(), 0.3, 0.01) << "popped up";

  h.preferences.setVapelMode(false);
  controller->close();
  controller->showWindow();
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
}

}  // namespace
}  // namespace quillet
