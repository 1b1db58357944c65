#include "context/ContextObserver.h"

#include <gtest/gtest.h>

#include "context/ContextHarness.h"

namespace quillet {
namespace {

using test::ctx;
using Contexts = std::vector<NoteContext>;

TEST(ContextObserverTest, StartsEmptyAndAnnouncesTheFirstSwitch) {
  test::ContextHarness h;
  EXPECT_EQ(h.observer.currentContext(), ctx("", ""));
  EXPECT_TRUE(h.contexts.empty());
  h.workspace.activate("org.example.A");
  EXPECT_EQ(h.contexts, Contexts{ctx("org.example.A")});
  EXPECT_TRUE(h.runner.runs().isEmpty());  // no script, no probe
}

TEST(ContextObserverTest, ApplicationSwitches) {
  struct Case {
    const char* name;
    std::function<void(test::ContextHarness&)> steps;
    Contexts expected;
  };
  const std::vector<Case> cases = {
      {"a switch to this application changes nothing",
       [](auto& h) {
         h.workspace.activate("org.example.A", 10);
         h.workspace.activate(test::ContextHarness::kOwnID, 11);
       },
       {ctx("org.example.A")}},
      {"the application context comes first, the document follows",
       [](auto& h) {
         h.addScript("org.example.B", "/home/ann/b.txt\n");
         h.workspace.activate("org.example.B");
       },
       {ctx("org.example.B"), ctx("org.example.B", "/home/ann/b.txt")}},
      {"from a document context to an application without a script",
       [](auto& h) {
         h.addScript("org.example.A", "/a");
         h.workspace.activate("org.example.A", 10);
         h.waitForRetrievals();
         h.workspace.activate("org.example.C", 11);
       },
       {ctx("org.example.A"), ctx("org.example.A", "/a"), ctx("org.example.C")}},
      {"a script for an application that is not installed does not count",
       [](auto& h) {
         h.addScript("org.example.Gone", "/never", {}, /*install=*/false);
         h.workspace.activate("org.example.Gone");
       },
       {ctx("org.example.Gone")}},
      {"an application without an id is in front but changes nothing",
       [](auto& h) {
         h.workspace.activate("org.example.A", 10);
         h.workspace.activate("", 11);
         EXPECT_TRUE(h.observer.foregroundApp().has_value());
         EXPECT_FALSE(h.observer.canProbe());
       },
       {ctx("org.example.A")}},
      {"a script that prints nothing leaves the application context",
       [](auto& h) {
         h.addScript("org.example.A", "\n");
         h.workspace.activate("org.example.A");
       },
       {ctx("org.example.A")}},
      {"output with control characters is no document id",
       [](auto& h) {
         h.addScript("org.example.A", "/a\x1b[31m\n");
         h.workspace.activate("org.example.A");
       },
       {ctx("org.example.A")}},
  };
  for (const Case& c : cases) {
    test::ContextHarness h;
    c.steps(h);
    h.waitForRetrievals();
    EXPECT_EQ(h.contexts, c.expected) << c.name;
  }
}

TEST(ContextObserverTest, ClicksAndDocumentModeProbeAgain) {
  struct Case {
    const char* name;
    std::function<void(test::ContextHarness&)> event;
    int expectedRuns;
  };
  const std::vector<Case> cases = {
      {"single click", [](auto& h) { h.events.sendGlobal(FakeGlobalEventSource::click(1)); }, 2},
      {"double click", [](auto& h) { h.events.sendGlobal(FakeGlobalEventSource::click(2)); }, 1},
      {"triple click", [](auto& h) { h.events.sendGlobal(FakeGlobalEventSource::click(3)); }, 1},
      {"click in our own window", [](auto& h) { h.events.sendLocal(FakeGlobalEventSource::click(1)); }, 1},
      {"document mode", [](auto& h) { h.center.post(QLatin1String(ContextObserver::kDocModeEntered)); }, 2},
  };
  for (const Case& c : cases) {
    test::ContextHarness h;
    h.addScript("org.example.A", "/a");
    h.workspace.activate("org.example.A");
    h.waitForRetrievals();
    c.event(h);
    h.waitForRetrievals();
    EXPECT_EQ(h.runner.runs().size(), c.expectedRuns) << c.name;
    // The same document again posts nothing: that is what ends the document-mode chain.
    EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.A"), ctx("org.example.A", "/a")})) << c.name;
  }
}

TEST(ContextObserverTest, TheScriptLearnsWhichWindowIsInFront) {
  test::ContextHarness h;
  h.addScript("org.example.A", "/a");
  const RunningApplication app{QStringLiteral("org.example.A"), 4242, 77, QStringLiteral("Title")};
  h.workspace.activate(app);
  h.waitForRetrievals();
  ASSERT_EQ(h.runner.apps().size(), 1u);
  EXPECT_EQ(h.runner.apps()[0], app);
}

TEST(ContextObserverTest, AResultForAnApplicationNoLongerInFrontIsDropped) {
  for (bool bHasScript : {false, true}) {
    test::ContextHarness h;
    const QString a = h.addScript("org.example.A", "/a");
    if (bHasScript) h.addScript("org.example.B", "/b");
    h.runner.hold(a);
    h.workspace.activate("org.example.A", 10);
    h.runner.waitForRuns(1);
    h.workspace.activate("org.example.B", 11);  // while A's script still runs
    h.runner.release(a);
    h.waitForRetrievals();
    Contexts expected{ctx("org.example.A"), ctx("org.example.B")};
    if (bHasScript) expected.push_back(ctx("org.example.B", "/b"));
    EXPECT_EQ(h.contexts, expected) << "B has a script: " << bHasScript;
  }
}

// Two terminals of one application (a process each) in two folders: the answer about the window
// that was in front before must not show its folder's note while the other window is in front.
TEST(ContextObserverTest, AResultForAnotherWindowOfTheSameApplicationIsDropped) {
  test::ContextHarness h;
  const QString script = h.addScript("org.example.Term", "");
  h.runner.setOutputForWindow(script, 1, "/first");
  h.runner.setOutputForWindow(script, 2, "/second");
  h.runner.hold(script);
  h.workspace.activate({QStringLiteral("org.example.Term"), 10, 1, {}});
  h.runner.waitForRuns(1);
  h.workspace.activate({QStringLiteral("org.example.Term"), 11, 2, {}});  // while the first answer is due
  h.runner.release(script);
  h.waitForRetrievals();
  EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.Term"), ctx("org.example.Term", "/second")}));
}

TEST(ContextObserverTest, ScriptErrorsReachTheContextOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    test::ContextHarness h;
    h.preferences.setDebugMode(debug);
    const QString a = h.addScript("org.example.A", "/first");
    h.workspace.activate("org.example.A");
    h.waitForRetrievals();
    h.runner.setOutput(a, "/second\n", "a warning\n");
    test::LogCapture log;
    h.events.sendGlobal(FakeGlobalEventSource::click(1));
    h.waitForRetrievals();
    Contexts expected{ctx("org.example.A"), ctx("org.example.A", "/first")};
    if (debug) expected.push_back(ctx("org.example.A"));  // the error first
    expected.push_back(ctx("org.example.A", "/second"));   // the result last
    EXPECT_EQ(h.contexts, expected) << "debug " << debug;
    EXPECT_EQ(log.contains("got error a warning"), debug);
  }
}

}  // namespace
}  // namespace quillet
