#include "context/DocumentRetriever.h"

#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "platform/scripting/ProcessScriptRunner.h"

namespace quillet {
namespace {

// Records the client calls in order, with the thread each came on.
struct RecordingClient : DocumentRetrieverClient {
  QStringList calls;
  bool allOnMainThread = true;
  std::function<void()> onRetrieved;
  void retrieved(const QString& docID, const QString& appID, const RunningApplication&) override {
    // The flag never returns to true, so one call on another thread is enough to spoil it.
    allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    calls << "retrieved " + appID + " " + docID;
    // The handler is emptied before it is called. Otherwise a handler that requests B would run
    // again on B's report and request B without end.
    if (onRetrieved) std::exchange(onRetrieved, nullptr)();
  }
  void failed(const QString& appID, const QString& reason, const RunningApplication&) override {
    allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    calls << "failed " + appID + " " + reason;
  }
};

struct RetrieverHarness : test::ContextHarness {
  // Declared before the retriever, which gets its address: members are destroyed in reverse order,
  // so the client outlives the retriever.
  RecordingClient client;
  DocumentRetriever retriever{&client, runner, scripts, preferences};
  void settle() {
    // A failed ASSERT leaves just this helper; the calling test goes on and fails at its own
    // checks too.
    ASSERT_TRUE(test::spinUntil([&] { return retriever.operationCount() == 0; }));
  }
};

TEST(DocumentRetrieverTest, OutputBecomesADocumentId) {
  const QString longest(AppleScriptOperation::kMaxDocumentIDLength, QLatin1Char('x'));
  struct Case {
    QByteArray output;
    std::optional<QString> expected;
  };
  const std::vector<Case> cases = {
      {"/home/ann/list.txt\n", QStringLiteral("/home/ann/list.txt")},
      {"\r\n/a b\r\n\n", QStringLiteral("/a b")},
      {"  /a  \n", QStringLiteral("  /a  ")},                          // spaces stay
      {"\xe2\x80\xa8/a\xc2\x85\x0b\x0c", QStringLiteral("/a")},          // U+2028, U+0085, VT, FF trimmed
      {"", QString()},
      {"\n\n", QString()},
      {"/a\n/b\n", QString()},                                         // a line end inside
      {QByteArray("/a\0b", 4), QString()},                             // NUL
      {"/home/ann/a\tb.txt\n", QStringLiteral("/home/ann/a\tb.txt")},   // tabs stay, inside and at the ends
      {"\t/a\t\n", QStringLiteral("\t/a\t")},
      {"/a\x1b[0m\n", QString()},                                      // any other control character
      {"/a\x7f", QString()},
      {longest.toUtf8(), longest},
      {(longest + "y").toUtf8(), QString()},                           // over-long
      {"caf\xc3\xa9", QStringLiteral("caf\u00e9")},
      {"\xff\xfe/bad", std::nullopt},                                  // not UTF-8: no report at all
      {"\xc3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppleScriptOperation::documentIDFromOutput(c.output), c.expected) << c.output.toStdString();
  }
  EXPECT_FALSE(AppleScriptOperation::errorFromOutput(""));
  EXPECT_FALSE(AppleScriptOperation::errorFromOutput("\xff"));
  EXPECT_EQ(AppleScriptOperation::errorFromOutput("oops\n"), QStringLiteral("oops\n"));
}

// A script that hangs must not hold up the next application's document: a newer request ends it
// at once, and it reports nothing.
TEST(DocumentRetrieverTest, NewRequestsCancelTheWaitingOnesAndEndTheRunningOne) {
  RetrieverHarness h;
  const QString x = h.addScript("X", "/x"), c = h.addScript("C", "/c");
  h.addScript("A", "/a");
  h.addScript("B", "/b");
  h.runner.hold(x);
  h.retriever.retrieveDocIDfor("X");
  // X must be running before the others are requested, so that the test covers a running script as
  // well as waiting ones.
  h.runner.waitForRuns(1);
  // B cancels A and C cancels B before either starts, which is why the runs below are X and C
  // alone.
  for (const char* id : {"A", "B", "C"}) h.retriever.retrieveDocIDfor(QString::fromLatin1(id));
  const bool newestReported = test::spinUntil([&] { return !h.client.calls.isEmpty(); }, 3000);
  // Released whether or not C has reported, so that settle() can finish even when the held script
  // blocks the queue.
  h.runner.release(x);
  h.settle();
  EXPECT_TRUE(newestReported) << "the running script held up the newer request";
  EXPECT_EQ(h.runner.runs(), (QStringList{x, c}));
  EXPECT_EQ(h.runner.stopped(), QStringList{x});
  EXPECT_EQ(h.client.calls, QStringList{"retrieved C /c"});
  EXPECT_TRUE(h.client.allOnMainThread);
}

// The same with real scripts: the hanging one is ended (its time limit is far away) and the
// newer request's document comes at once.
TEST(DocumentRetrieverTest, AHangingScriptGivesWayToTheNextRequest) {
  test::ContextHarness h;
  RecordingClient client;
  // The limit of 60 s lies far above the 10 s allowed for B's report, so the time limit cannot be
  // what ends the first script.
  ProcessScriptRunner runner(QStringLiteral("/bin/sh"), 60000);
  DocumentRetriever retriever(&client, runner, h.scripts, h.preferences);
  const QString pidFile = h.dir.filePath("hanging.pid");
  h.installApp("A");
  h.installApp("B");
  // The script writes its own process id before it hangs. A positive number in the file therefore
  // proves that it is running when B is requested.
  test::writeFile(h.scriptPath("A"), "echo $$ > \"$PID_FILE\"\nsleep 300\necho /a\n");
  test::writeFile(h.scriptPath("B"), "echo /b\n");
  qputenv("PID_FILE", pidFile.toUtf8());
  retriever.retrieveDocIDfor("A");
  ASSERT_TRUE(test::spinUntil([&] { return test::readFile(pidFile).trimmed().toLongLong() > 0; }));
  retriever.retrieveDocIDfor("B");
  EXPECT_TRUE(test::spinUntil([&] { return !client.calls.isEmpty(); }, 10000));
  qunsetenv("PID_FILE");
  EXPECT_EQ(client.calls, QStringList{"retrieved B /b"});
  const pid_t hanging = pid_t(test::readFile(pidFile).trimmed().toLongLong());
  // Signal 0 sends nothing and just tests whether the process exists, so a result other than 0
  // means it is gone. The end may come a little after B's report, hence the wait.
  EXPECT_TRUE(test::spinUntil([&] { return ::kill(hanging, 0) != 0; }, 2000)) << "the hanging script still runs";
}

// Empty output still counts as retrieved: "retrieved A " ends in the space that the recording
// client puts before an empty id.
TEST(DocumentRetrieverTest, TheErrorComesFirstAndOnlyInDebugMode) {
  struct Case {
    bool debug;
    QByteArray out, err;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {true, "/a\n", "warning", {"failed A warning", "retrieved A /a"}},
      {false, "/a\n", "warning", {"retrieved A /a"}},
      {true, "", "no document", {"failed A no document", "retrieved A "}},
      {true, "\xff", "\xfe", {}},  // neither stream decodes: no report
  };
  for (const Case& c : cases) {
    RetrieverHarness h;
    h.preferences.setDebugMode(c.debug);
    h.addScript("A", c.out, c.err);
    h.retriever.retrieveDocIDfor("A");
    h.settle();
    EXPECT_EQ(h.client.calls, c.expected) << c.err.toStdString();
  }
}

TEST(DocumentRetrieverTest, ARequestMadeWhileAReportIsHandledRunsAfterIt) {
  RetrieverHarness h;
  h.addScript("A", "/a");
  h.addScript("B", "/b");
  // This request is made from inside the report about A. It must neither be lost nor get ahead of
  // that report.
  h.client.onRetrieved = [&] { h.retriever.retrieveDocIDfor("B"); };
  h.retriever.retrieveDocIDfor("A");
  ASSERT_TRUE(test::spinUntil([&] { return h.client.calls.size() == 2; }));
  EXPECT_EQ(h.client.calls, (QStringList{"retrieved A /a", "retrieved B /b"}));
}

TEST(DocumentRetrieverTest, DebugLineNeedsBothDebugSwitches) {
  RetrieverHarness h;
  h.addScript("A", "");
  h.preferences.setDebugMode(true);
  test::LogCapture log;
  h.retriever.retrieveDocIDfor("A");
  h.settle();
  // The count of 1 includes the operation just added.
  EXPECT_TRUE(log.contains("[Document Retreiver] added script operation for A. There are 1 operations queued."));
}

}  // namespace
}  // namespace quillet
