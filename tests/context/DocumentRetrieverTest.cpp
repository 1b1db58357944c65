#include "context/DocumentRetriever.h"

#include <QThread>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"

namespace quillet {
namespace {

// Records the client calls in order, with the thread each came on.
struct RecordingClient : DocumentRetrieverClient {
  QStringList calls;
  bool allOnMainThread = true;
  std::function<void()> onRetrieved;
  void retrieved(const QString& docID, const QString& appID, const RunningApplication&) override {
    allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    calls << "retrieved " + appID + " " + docID;
    if (onRetrieved) std::exchange(onRetrieved, nullptr)();
  }
  void failed(const QString& appID, const QString& reason, const RunningApplication&) override {
    allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    calls << "failed " + appID + " " + reason;
  }
};

struct RetrieverHarness : test::ContextHarness {
  RecordingClient client;
  DocumentRetriever retriever{&client, runner, scripts, preferences};
  void settle() {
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
      {"/a\t\n", QString()},                                           // a tab is a control character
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
  h.runner.waitForRuns(1);
  for (const char* id : {"A", "B", "C"}) h.retriever.retrieveDocIDfor(QString::fromLatin1(id));
  const bool newestReported = test::spinUntil([&] { return !h.client.calls.isEmpty(); }, 3000);
  h.runner.release(x);
  h.settle();
  EXPECT_TRUE(newestReported) << "the running script held up the newer request";
  EXPECT_EQ(h.runner.runs(), (QStringList{x, c}));
  EXPECT_EQ(h.runner.stopped(), QStringList{x});
  EXPECT_EQ(h.client.calls, QStringList{"retrieved C /c"});
  EXPECT_TRUE(h.client.allOnMainThread);
}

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
  EXPECT_TRUE(log.contains("[Document Retreiver] added script operation for A. There are 1 operations queued."));
}

}  // namespace
}  // namespace quillet
