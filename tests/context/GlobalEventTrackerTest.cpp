/*
 * Checks that a GlobalEventTracker turns the input events of its source into notifications, with
 * the event itself as their object. The first test feeds events through a fake source, on the
 * global or the local path, between startMonitoring() and stopMonitoring(), and then once more
 * after the stop. The second uses the real X11 source without a server, so that genuine Qt events
 * of our own window pass the local monitors on their way to the widget.
 */
#include "context/GlobalEventTracker.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/fake/FakeGlobalEventSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/x11/X11GlobalEventSource.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using Names = GlobalEventTracker::Notifications;

// Observing all these names at once also catches a notification that should not have been posted.
const QStringList kAllNames{Names::GlobalMouseMovement, Names::GlobalMouseClick, Names::GlobalKeyDown,
                            Names::LocalMouseClick,     Names::KeyLocalDown,     Names::LocalMouseMovement};

TEST(GlobalEventTrackerTest, EachMonitorPostsItsNotificationWithTheEvent) {
  NotificationCenter center;
  FakeGlobalEventSource source;
  GlobalEventTracker tracker(source, center);
  test::LogCapture log;
  tracker.startMonitoring();
  EXPECT_TRUE(log.contains("Beginning monitoring mouse events"));
  EXPECT_TRUE(log.contains("Handlers installed :"));

  struct Case {
    // Chooses the path by which the event is sent; the event itself does not carry this.
    bool global;
    InputEvent event;
    QStringList expected;
  };
  // A global mouse move is expected under two names, GlobalMouseMovement first and GlobalKeyDown
  // second, while a global key press posts nothing.
  const std::vector<Case> cases = {
      {true, FakeGlobalEventSource::click(1), {Names::GlobalMouseClick}},
      {false, FakeGlobalEventSource::click(2), {Names::LocalMouseClick}},
      {true, {InputEvent::Type::KeyDown, {}, 0, 38}, {}},  // no global key monitor
      {false, {InputEvent::Type::KeyDown, {}, 0, 38}, {Names::KeyLocalDown}},
      {true, {InputEvent::Type::MouseMoved, {5, 5}, 0, 0}, {Names::GlobalMouseMovement, Names::GlobalKeyDown}},
      {false, {InputEvent::Type::MouseMoved, {5, 5}, 0, 0}, {Names::LocalMouseMovement}},
  };
  EXPECT_FALSE(source.isWatched(GlobalEventSource::Scope::Global, EventMask::KeyDown));
  for (const Case& c : cases) {
    // A new observer for every case keeps the names of earlier events out of the comparison.
    test::RecordingObserver posted(center, kAllNames);
    c.global ? source.sendGlobal(c.event) : source.sendLocal(c.event);
    EXPECT_EQ(posted.names(), c.expected);
    for (const Notification& n : posted.notifications()) {
      const InputEvent* object = n.objectAs<InputEvent>();
      // Checked before the click count is read, as objectAs() gives a pointer that may be null.
      ASSERT_TRUE(object);
      EXPECT_EQ(object->clickCount, c.event.clickCount);
    }
  }

  tracker.stopMonitoring();
  EXPECT_TRUE(log.contains("Handlers uninstalled :"));
  test::RecordingObserver posted(center, kAllNames);
  // The same events go through both paths again; after the stop none of them may be posted.
  for (const Case& c : cases) c.global ? source.sendGlobal(c.event) : source.sendLocal(c.event);
  EXPECT_TRUE(posted.names().isEmpty());
}

TEST(GlobalEventTrackerTest, EventsInOurOwnWindowsArePostedAndStillArrive) {
  NotificationCenter center;
  X11GlobalEventSource source(nullptr);  // no X server: local monitors only
  GlobalEventTracker tracker(source, center);
  tracker.startMonitoring();
  QLineEdit edit;
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QWindow* window = edit.windowHandle();

  test::RecordingObserver posted(center, kAllNames);
  QTest::keyClick(window, Qt::Key_Q);
  EXPECT_EQ(edit.text(), "q");  // the event went on to its widget unchanged
  EXPECT_EQ(posted.names(), QStringList{Names::KeyLocalDown});

  // Drops the key press, so that what follows comes from the mouse alone.
  posted.clear();
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(5, 5));
  QStringList clicks;
  std::vector<int> counts;
  for (const auto& n : posted.notifications()) {
    // The mouse may cause other notifications too, such as movements, so clicks are picked out by
    // name.
    if (n.name != Names::LocalMouseClick) continue;
    clicks << n.name;
    counts.push_back(n.objectAs<InputEvent>()->clickCount);
  }
  EXPECT_FALSE(posted.names().contains(Names::GlobalMouseClick));
  // The number of presses sent for the two calls is left open. What counts is that the first is a
  // single click and the last has a count of at least 2.
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts.front(), 1);
  EXPECT_GE(counts.back(), 2);
  tracker.stopMonitoring();
}

}  // namespace
}  // namespace quillet
