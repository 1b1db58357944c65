#include "context/ContextObserver.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"

namespace quillet {
namespace {

using test::ctx;
using Contexts = std::vector<NoteContext>;

TEST(ContextObserverTest, StartsEmptyAndAnnouncesTheFirstSwitch) {
  test::ContextHarness h;
  // The empty context can be read before the first switch but was not announced, which is why the
  // list of contexts is still empty.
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
      {"another process of the application in front: one change, to the document it shows",
       [](auto& h) {
         const QString script = h.addScript("org.example.Term", "");
         h.runner.setOutputForWindow(script, 1, "/first");
         h.runner.setOutputForWindow(script, 2, "/second");
         h.workspace.activate({QStringLiteral("org.example.Term"), 10, 1, {}});
         h.waitForRetrievals();
         h.workspace.activate({QStringLiteral("org.example.Term"), 11, 2, {}});
       },
       {ctx("org.example.Term"), ctx("org.example.Term", "/first"), ctx("org.example.Term", "/second")}},
      {"another process of the application in front that shows no document",
       [](auto& h) {
         const QString script = h.addScript("org.example.Term", "");
         h.runner.setOutputForWindow(script, 1, "/first");
         h.workspace.activate({QStringLiteral("org.example.Term"), 10, 1, {}});
         h.waitForRetrievals();
         h.workspace.activate({QStringLiteral("org.example.Term"), 11, 2, {}});
       },
       {ctx("org.example.Term"), ctx("org.example.Term", "/first"), ctx("org.example.Term")}},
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

// The switch itself costs one run, so an expected count of 2 means that the event started a probe,
// and 1 that it did not.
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
    // The runs are counted after this wait, so that a probe the event started is included.
    h.waitForRetrievals();
    EXPECT_EQ(h.runner.runs().size(), c.expectedRuns) << c.name;
    // The same document again posts nothing: that is what ends the document-mode chain.
    EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.A"), ctx("org.example.A", "/a")})) << c.name;
  }
}

// The title strip enters document mode while the document just found is announced: asking the
// script again would only repeat that answer, once more on every switch. Entered later (the mode
// button), it asks again.
TEST(ContextObserverTest, DocumentModeEnteredWhileAContextIsAnnouncedProbesNoMore) {
  test::ContextHarness h;
  h.addScript("org.example.A", "/a");
  h.addScript("org.example.B", "/b");
  const QString docModeEntered = QLatin1String(ContextObserver::kDocModeEntered);
  // The runner's address is just the key under which the handler is removed again. The handler
  // runs in the middle of an announcement, so the post inside it reaches the observer while that
  // is still announcing.
  h.center.addObserver(QLatin1String(ContextObserver::Notifications::ContextChanged), &h.runner,
                       [&](const Notification&) {
                         // The application context, which comes first, has no document id and is
                         // passed over; the mode is entered when the document is announced.
                         if (!h.observer.currentContext().docID.isEmpty()) h.center.post(docModeEntered);
                       });
  // Three switches must cost three runs, going back to A included. If the post from the handler
  // probed as well, each switch would cost two and the count would be 6.
  for (const char* app : {"org.example.A", "org.example.B", "org.example.A"}) {
    h.workspace.activate(app);
    h.waitForRetrievals();
  }
  EXPECT_EQ(h.runner.runs().size(), 3) << "one run per switch";
  EXPECT_EQ(h.contexts.back(), ctx("org.example.A", "/a"));
  // The same notification outside an announcement does start run 4. Its answer is "/a" again, so
  // nothing is announced and the handler is not called another time.
  h.center.post(docModeEntered);
  h.waitForRetrievals();
  EXPECT_EQ(h.runner.runs().size(), 4);
  // The handler refers to locals of this test, so it is taken off while they still exist.
  h.center.removeObserver(&h.runner);
}

// All windows made here share the application id and process 10, so two of them differ just in
// window number and title.
RunningApplication termWindow(quint32 window, const char* title = "") {
  return {QStringLiteral("org.example.Term"), 10, window, QString::fromUtf8(title)};
}

// The click that brings a window to the front, the mode entered with its note: what comes with a
// focus change while the script about that window runs asks nothing more. A new title is another
// question.
TEST(ContextObserverTest, WhileTheWindowInFrontIsAskedAboutTheSameQuestionStartsNoSecondRun) {
  struct Case {
    const char* name;
    std::function<void(test::ContextHarness&)> event;
  };
  const std::vector<Case> cases = {
      {"single click", [](auto& h) { h.events.sendGlobal(FakeGlobalEventSource::click(1)); }},
      {"document mode", [](auto& h) { h.center.post(QLatin1String(ContextObserver::kDocModeEntered)); }},
  };
  for (const Case& c : cases) {
    test::ContextHarness h;
    const QString script = h.addScript("org.example.Term", "/doc");
    h.preferences.savePrefferedMode(false, QStringLiteral("org.example.Term"));  // no probe of titles by themselves
    h.runner.hold(script);
    h.workspace.activate(termWindow(1, "a"));
    h.runner.waitForRuns(1);
    c.event(h);
    c.event(h);
    h.runner.release(script);
    h.waitForRetrievals();
    EXPECT_EQ(h.runner.runs().size(), 1) << c.name;
    EXPECT_TRUE(h.runner.stopped().isEmpty()) << c.name << ": the script about to answer was not ended";

    // Another title is another question, also while the one about the old title is still asked.
    h.runner.hold(script);
    h.workspace.retitle(QStringLiteral("b"));
    c.event(h);
    h.runner.waitForRuns(2);
    h.workspace.retitle(QStringLiteral("c"));
    c.event(h);
    EXPECT_TRUE(test::spinUntil([&] { return h.runner.runs().size() == 3; })) << c.name;
    h.runner.release(script);
    h.waitForRetrievals();
    const auto apps = h.runner.apps();
    ASSERT_EQ(apps.size(), 3u) << c.name;
    EXPECT_EQ(apps[1], termWindow(1, "b")) << c.name;
    EXPECT_EQ(apps[2], termWindow(1, "c")) << c.name;
    EXPECT_EQ(h.runner.stopped(), QStringList{script}) << c.name;
    EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.Term"), ctx("org.example.Term", "/doc")})) << c.name;
  }
}

// Brought up while the window in front is being asked about, the note window waits for that answer
// instead of ending the script and starting it again.
TEST(ContextObserverTest, TheNoteWindowComingUpDuringAProbeOfTheWindowInFrontWaitsForIt) {
  test::ContextHarness h;
  const QString script = h.addScript("org.example.Term", "/home/ann/proj2");
  h.runner.hold(script);
  h.workspace.activate(termWindow(1, "Terminal"));
  h.runner.waitForRuns(1);
  QTimer::singleShot(20, [&] { h.runner.release(script); });
  h.center.post(QLatin1String(ContextObserver::kNoteWindowShowing));
  EXPECT_EQ(h.observer.currentContext(), ctx("org.example.Term", "/home/ann/proj2")) << "the answer is in";
  EXPECT_EQ(h.runner.runs().size(), 1);
  EXPECT_TRUE(h.runner.stopped().isEmpty());
}

// A `cd` in a terminal whose title does not show it tells of nothing. Bringing the note window up
// looks again, once, and the answer is in by the time the window can take a key.
TEST(ContextObserverTest, TheNoteWindowComingUpLooksUpTheDocumentInFrontOnceFirst) {
  test::ContextHarness h;
  const QString script = h.addScript("org.example.Term", "/home/ann/proj2");
  h.workspace.activate("org.example.Term");
  h.waitForRetrievals();
  h.runner.setOutput(script, "/home/ann/proj3");
  h.center.post(QLatin1String(ContextObserver::kNoteWindowShowing));
  EXPECT_EQ(h.observer.currentContext(), ctx("org.example.Term", "/home/ann/proj3"));
  EXPECT_EQ(h.runner.runs().size(), 2);
  // An application without a script has nothing to ask.
  h.installApp("org.example.Plain");
  h.workspace.activate("org.example.Plain");
  h.center.post(QLatin1String(ContextObserver::kNoteWindowShowing));
  EXPECT_EQ(h.observer.currentContext(), ctx("org.example.Plain"));
  EXPECT_EQ(h.runner.runs().size(), 2);
}

TEST(ContextObserverTest, TheScriptLearnsWhichWindowIsInFront) {
  test::ContextHarness h;
  h.addScript("org.example.A", "/a");
  // Process 4242, window 77 and the title must reach the runner unchanged along with the id, since
  // a script may need them to pick the right document.
  const RunningApplication app{QStringLiteral("org.example.A"), 4242, 77, QStringLiteral("Title")};
  h.workspace.activate(app);
  h.waitForRetrievals();
  ASSERT_EQ(h.runner.apps().size(), 1u);
  EXPECT_EQ(h.runner.apps()[0], app);
}

TEST(ContextObserverTest, AResultForAnApplicationNoLongerInFrontIsDropped) {
  // Without a script for B no newer retrieval can displace the one for A, so its answer has to be
  // dropped because A is no longer in front. With a script, B's own answer must still come
  // through.
  for (bool bHasScript : {false, true}) {
    test::ContextHarness h;
    const QString a = h.addScript("org.example.A", "/a");
    if (bHasScript) h.addScript("org.example.B", "/b");
    // The hold has to be set before the activation, and the run awaited before the next switch.
    // Otherwise A's script could finish too early or not have started at all, and no late answer
    // would be tested.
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

// Two terminals of one application in two folders, as two processes or as two windows of one
// process: the answer about the window that was in front before must not show its folder's note
// while the other window is in front.
TEST(ContextObserverTest, AResultForAnotherWindowOfTheSameApplicationIsDropped) {
  for (bool oneProcess : {false, true}) {
    test::ContextHarness h;
    const QString script = h.addScript("org.example.Term", "");
    // The answer depends on the window number, so the document id tells which window a run was
    // asked about.
    h.runner.setOutputForWindow(script, 1, "/first");
    h.runner.setOutputForWindow(script, 2, "/second");
    h.runner.hold(script);
    // Process 10 with window 1 comes first. The second activation is process 11 with window 2, or
    // process 10 with window 2, where the window number alone tells the two apart.
    h.workspace.activate({QStringLiteral("org.example.Term"), 10, 1, {}});
    h.runner.waitForRuns(1);
    // While the first answer is due.
    h.workspace.activate({QStringLiteral("org.example.Term"), oneProcess ? 10 : 11, 2, {}});
    h.runner.release(script);
    h.waitForRetrievals();
    // The application context is expected once, because the id stays the same across the two
    // windows; "/first" must be absent although its script was released.
    EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.Term"), ctx("org.example.Term", "/second")}))
        << "one process: " << oneProcess;
  }
}

// An editor or a terminal that shows every window from one process: the window in front decides
// the document, and the application itself did not change.
TEST(ContextObserverTest, AnotherWindowOfTheSameProcessIsProbedAgain) {
  test::ContextHarness h;
  h.preferences.setDebugMode(true);
  const QString script = h.addScript("org.example.Term", "");
  h.runner.setOutputForWindow(script, 1, "/first");
  h.runner.setOutputForWindow(script, 2, "/second");
  h.workspace.activate(termWindow(1));
  h.waitForRetrievals();
  // The capture starts after the first activation, which is a real application switch, so the
  // check at the end covers the two window changes alone.
  test::LogCapture log;
  // Window 1 comes back last: the observer asks again instead of reusing the earlier answer, which
  // gives three runs and "/first" twice.
  for (quint32 window : {2, 1}) {
    h.workspace.activate(termWindow(window));
    h.waitForRetrievals();
  }
  EXPECT_EQ(h.contexts, (Contexts{ctx("org.example.Term"), ctx("org.example.Term", "/first"),
                                  ctx("org.example.Term", "/second"), ctx("org.example.Term", "/first")}));
  EXPECT_EQ(h.runner.runs().size(), 3);
  EXPECT_FALSE(log.contains("Detected change to")) << "no application switch";
}

TEST(ContextObserverTest, EveryProbeAsksAboutTheWindowAndTitleInFrontWhenItRuns) {
  struct Case {
    const char* name;
    std::function<void(test::ContextHarness&)> probe;
  };
  const std::vector<Case> cases = {
      {"single click", [](auto& h) { h.events.sendGlobal(FakeGlobalEventSource::click(1)); }},
      {"document mode", [](auto& h) { h.center.post(QLatin1String(ContextObserver::kDocModeEntered)); }},
  };
  for (const Case& c : cases) {
    test::ContextHarness h;
    h.addScript("org.example.Term", "/doc");
    // Notes of the application, not of its documents: a new title alone starts no probe.
    h.preferences.savePrefferedMode(false, QStringLiteral("org.example.Term"));
    h.workspace.activate(termWindow(1, "before"));
    h.waitForRetrievals();
    // The title changes without an activation. The probe that follows must carry the title of that
    // moment and not the one remembered from the switch.
    h.workspace.retitle(QStringLiteral("after"));
    c.probe(h);
    h.waitForRetrievals();
    h.workspace.activate(termWindow(2, "other window"));
    h.waitForRetrievals();
    h.workspace.retitle(QStringLiteral("other window, new title"));
    c.probe(h);
    h.waitForRetrievals();
    const auto apps = h.runner.apps();
    ASSERT_EQ(apps.size(), 4u) << c.name;  // the switch, a probe, the window change, a probe
    // apps[0] belongs to the switch and still has the title "before", so checking starts at the
    // first probe.
    EXPECT_EQ(apps[1], termWindow(1, "after")) << c.name;
    EXPECT_EQ(apps[2], termWindow(2, "other window")) << c.name;
    EXPECT_EQ(apps[3], termWindow(2, "other window, new title")) << c.name;
  }
}

// A terminal's title follows its folder or the running command, an editor's the file it shows:
// a burst of new titles costs one probe, once the title keeps still.
TEST(ContextObserverTest, ANewTitleInFrontIsProbedOnceItKeepsStillWhenNotesFollowDocuments) {
  for (bool documentNotes : {true, false}) {
    test::ContextHarness h;
    const QString script = h.addScript("org.example.Term", "/a");
    if (!documentNotes) h.preferences.savePrefferedMode(false, QStringLiteral("org.example.Term"));
    h.workspace.activate(termWindow(1, "a"));
    h.waitForRetrievals();
    // The script's answer changes before the titles do, so "/b" can only come from a run started
    // after this point.
    h.runner.setOutput(script, "/b");
    // Four titles follow each other with no wait between them. The count right afterwards is still
    // 1, the run of the activation.
    for (const char* title : {"b", "b1", "b12", "b123"}) h.workspace.retitle(QString::fromUtf8(title));
    EXPECT_EQ(h.runner.runs().size(), 1) << "not while the title still changes";
    if (documentNotes) {
      // Waits for the delayed probe. Without document notes no second run is due, so this wait
      // would just use up its time.
      EXPECT_TRUE(test::spinUntil([&] { return h.runner.runs().size() == 2; }));
    }
    // The condition is never true, which makes this a fixed wait of four quiet periods. A further
    // probe, one for each title for instance, would have time to show up in the count below.
    test::spinUntil([] { return false; }, 4 * ContextObserver::kTitleQuietMs);
    h.waitForRetrievals();
    Contexts expected{ctx("org.example.Term"), ctx("org.example.Term", "/a")};
    if (documentNotes) expected.push_back(ctx("org.example.Term", "/b"));
    EXPECT_EQ(h.contexts, expected) << "document notes: " << documentNotes;
    EXPECT_EQ(h.runner.runs().size(), documentNotes ? 2 : 1);
    // "b123" shows that the probe used the last title of the burst. Without document notes the
    // last run is still the one of the switch, with the title "a".
    EXPECT_EQ(h.runner.apps().back().windowTitle, documentNotes ? "b123" : "a");
  }
}

// The window in front when Quillet starts is reported as a switch to it, once the events queued
// while launching have run (they make the note window, which must hear it too).
TEST(ContextObserverTest, TheWindowInFrontAtTheStartIsReportedAsASwitchToIt) {
  for (bool switchFirst : {false, true}) {
    test::ContextHarness h;
    h.addScript("org.example.A", "/a");
    // A source of its own is needed, because here an application must be in front before the
    // observer is made.
    FakeFrontmostAppSource front;
    const RunningApplication a{QStringLiteral("org.example.A"), 10, 5, QStringLiteral("a.txt")};
    front.activate(a);
    ContextObserver observer(front, h.tracker, h.scripts, h.runner, h.preferences, h.center,
                             QLatin1String(test::ContextHarness::kOwnID));
    Contexts seen;
    h.center.addObserver(QLatin1String(ContextObserver::Notifications::ContextChanged), &seen,
                         [&](const Notification&) { seen.push_back(observer.currentContext()); });
    // Nothing is reported from within the constructor. That leaves the handler above, added after
    // construction, time to hear the first report.
    EXPECT_TRUE(seen.empty());
    // B comes to the front while the report about A is still pending, which makes that report out
    // of date.
    if (switchFirst) front.activate("org.example.B", 11);
    // With switchFirst just one context is expected, so this wait runs its full 500 ms and gives a
    // wrong report about A time to arrive. Otherwise it ends with the second context.
    test::spinUntil([&] { return seen.size() >= 2; }, 500);
    h.waitForRetrievals();
    // The handler refers to seen and observer, which both end with this turn of the loop, before
    // the harness and its center do.
    h.center.removeObserver(&seen);
    if (switchFirst) {
      EXPECT_EQ(seen, Contexts{ctx("org.example.B")}) << "the switch came first: no report of the start";
    } else {
      EXPECT_EQ(seen, (Contexts{ctx("org.example.A"), ctx("org.example.A", "/a")}));
      ASSERT_EQ(h.runner.apps().size(), 1u);
      EXPECT_EQ(h.runner.apps()[0], a);
    }
  }
}

// The click is answered on both streams. In debug mode the error first takes the context back to
// the application alone, then the result sets "/second"; otherwise the context goes from "/first"
// to "/second" directly.
TEST(ContextObserverTest, ScriptErrorsReachTheContextOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    test::ContextHarness h;
    h.preferences.setDebugMode(debug);
    const QString a = h.addScript("org.example.A", "/first");
    h.workspace.activate("org.example.A");
    h.waitForRetrievals();
    // The new output must differ from "/first": the same document again would announce nothing
    // when debug mode is off.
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
