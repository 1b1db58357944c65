#include "platform/update/Updater.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;

// Records the reports in the order they came.
class RecordingDelegate : public UpdaterDelegate {
 public:
  // The names in this list show both which callbacks ran and in what order; the optionals keep the
  // last value handed over with them.
  QStringList reports;
  std::optional<Appcast> appcast;
  std::optional<AppcastItem> update;
  std::optional<UpdateError> error;

  void didFinishLoadingAppcast(Updater&, const Appcast& a) override {
    reports << QStringLiteral("loaded");
    appcast = a;
  }
  void didNotFindUpdate(Updater&) override { reports << QStringLiteral("no update"); }
  void didFindValidUpdate(Updater&, const AppcastItem& item) override {
    reports << QStringLiteral("valid update");
    update = item;
  }
  void didAbortWithError(Updater&, const UpdateError& e) override {
    reports << QStringLiteral("aborted");
    error = e;
  }
  void failedToDownloadUpdate(Updater&, const AppcastItem& item, const UpdateError& e) override {
    reports << QStringLiteral("download failed");
    update = item;
    error = e;
  }
};

QByteArray fixture(const char* name) { return test::readFile(test::fixturePath(QLatin1String(name))); }

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // server.
    ASSERT_TRUE(server.isListening());
    updater.setDelegate(&delegate);
  }

  // Runs one check to its end.
  void check(const QUrl& feed, const QString& currentVersion = QStringLiteral("200")) {
    updater.setFeedURL(feed);
    updater.setCurrentVersion(currentVersion);
    bool finished = false;
    // Connected before the check starts, so the signal is caught however soon it comes.
    QObject::connect(&updater, &Updater::checkFinished, &updater, [&] { finished = true; });
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The lambda refers to a local of this call, so the connection has to be gone before a later
    // check emits the signal again.
    QObject::disconnect(&updater, &Updater::checkFinished, &updater, nullptr);
  }

  QString download(const AppcastItem& item) {
    // An empty path is how a failed download ends, so emptiness cannot mean "still waiting"; a
    // text that is no real path marks that state.
    QString result = QStringLiteral("<pending>");
    QObject::connect(&updater, &Updater::downloadFinished, &updater, [&](const QString& path) { result = path; });
    updater.downloadUpdate(item);
    EXPECT_TRUE(waitUntil([&] { return result != QLatin1String("<pending>"); }));
    QObject::disconnect(&updater, &Updater::downloadFinished, &updater, nullptr);
    return result;
  }

  // Members are destroyed in reverse order, so the updater goes first, while the delegate it
  // points to and the server still exist.
  LoopbackHttpServer server;
  RecordingDelegate delegate;
  Updater updater;
};

TEST_F(UpdaterTest, ReportsTheFeedThenTheVerdictOverFileAndLoopback) {
  server.route(QStringLiteral("/appcast.xml"), {200, fixture("update/appcast.xml"), "application/rss+xml"});
  const QUrl file = QUrl::fromLocalFile(test::fixturePath(QStringLiteral("update/appcast.xml")));
  const QUrl http = server.url(QStringLiteral("/appcast.xml"));
  // The feed's newest version is 210. 210.0 counts as equal to it, and 1000 as newer, although it
  // would sort before 210 as text.
  struct Row {
    QUrl feed;
    const char* current;
    QStringList reports;
  } rows[] = {
      {file, "200", {"loaded", "valid update"}}, {file, "210", {"loaded", "no update"}},
      {file, "1000", {"loaded", "no update"}},   {http, "200", {"loaded", "valid update"}},
      {http, "210.0", {"loaded", "no update"}},
  };
  for (const Row& row : rows) {
    // Assigning a fresh value clears the record but keeps the object's address, which the updater
    // holds.
    delegate = RecordingDelegate();
    check(row.feed, QLatin1String(row.current));
    EXPECT_EQ(delegate.reports, row.reports) << row.feed.toString().toStdString() << " at " << row.current;
    ASSERT_TRUE(delegate.appcast);
    EXPECT_EQ(delegate.appcast->items.size(), 2);
    // Filled in only for the rows that end in a valid update; the order of reports has already
    // been checked above.
    if (delegate.update) {
      EXPECT_EQ(delegate.update->versionString, QStringLiteral("210"));
    }
  }
  // The two HTTP rows fetch the feed once each, and the file rows never reach the server.
  EXPECT_EQ(server.requestedPaths(), QStringList({"/appcast.xml", "/appcast.xml"}));
  EXPECT_EQ(updater.alertDialog(), nullptr) << "without alerts a check shows nothing";
}

// Also a feed that is too large, announced or not, or too slow: each is refused while the server
// still sends, the one announced too large before any of its body.
TEST_F(UpdaterTest, AbortsWhenTheFeedCannotBeHadOrRead) {
  updater.setLimits({.feedDeadlineMs = 2000});
  const QByteArray huge(Updater::kMaximumFeedBytes + 1, 'x');
  server.route(QStringLiteral("/portal"), {200, "<html><body>Sign in first</body></html>", "text/html"});
  server.route(QStringLiteral("/huge"), {200, huge, "text/xml"});
  server.route(QStringLiteral("/huge-unannounced"), {200, huge, "text/xml", LoopbackHttpServer::kNoLength});
  LoopbackHttpServer::Response announced{200, {}, "text/xml", 500LL * 1024 * 1024};
  announced.withholdBody = true;
  server.route(QStringLiteral("/announced"), announced);
  LoopbackHttpServer::Response slow{200, fixture("update/appcast.xml"), "application/rss+xml"};
  slow.trickleMs = 100;
  server.route(QStringLiteral("/slow"), slow);
  const QUrl refused(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(LoopbackHttpServer::refusedPort()));
  struct Row {
    const char* what;
    QUrl feed;
    UpdateError::Code code;
    const char* says;  // a part of the description
  } rows[] = {
      {"refused port", refused, UpdateError::Code::FeedUnreachable, "could not be loaded"},
      {"404", server.url(QStringLiteral("/gone.xml")), UpdateError::Code::FeedUnreachable, "could not be loaded"},
      {"missing file", QUrl::fromLocalFile(test::homeDir() + QStringLiteral("/absent.xml")),
       UpdateError::Code::FeedUnreachable, "could not be loaded"},
      {"not a feed", server.url(QStringLiteral("/portal")), UpdateError::Code::InvalidFeed, "cannot be read"},
      {"too large", server.url(QStringLiteral("/huge")), UpdateError::Code::FeedUnreachable,
       "the server announces 4194305 bytes, more than the 4194304 allowed"},
      {"too large without a length", server.url(QStringLiteral("/huge-unannounced")),
       UpdateError::Code::FeedUnreachable, "more than the 4194304 bytes allowed"},
      {"announced too large, the body held back", server.url(QStringLiteral("/announced")),
       UpdateError::Code::FeedUnreachable, "the server announces 524288000 bytes"},
      {"trickling in", server.url(QStringLiteral("/slow")), UpdateError::Code::FeedUnreachable,
       "the whole feed did not arrive within 2 seconds"},
      {"no address", QUrl(), UpdateError::Code::InvalidFeedURL, "is not an http"},
      {"ftp", QUrl(QStringLiteral("ftp://127.0.0.1/appcast.xml")), UpdateError::Code::InvalidFeedURL, "is not an http"},
      {"no host", QUrl(QStringLiteral("http:///appcast.xml")), UpdateError::Code::InvalidFeedURL, "is not an http"},
  };
  for (const Row& row : rows) {
    delegate = RecordingDelegate();
    check(row.feed);
    EXPECT_EQ(delegate.reports, QStringList{QStringLiteral("aborted")}) << row.what;
    ASSERT_TRUE(delegate.error) << row.what;
    EXPECT_EQ(delegate.error->code, row.code) << row.what;
    EXPECT_TRUE(delegate.error->description.contains(QLatin1String(row.says)))
        << row.what << ": " << delegate.error->description.toStdString();
  }
}

TEST_F(UpdaterTest, ASecondRequestDuringACheckIsDropped) {
  server.route(QStringLiteral("/appcast.xml"), {200, fixture("update/appcast.xml"), "application/rss+xml"});
  updater.setFeedURL(server.url(QStringLiteral("/appcast.xml")));
  // Called directly because check would wait for the end, and the second request has to come while
  // the first is still running.
  updater.checkForUpdates();
  EXPECT_TRUE(updater.isChecking());
  updater.checkForUpdates();
  ASSERT_TRUE(waitUntil([&] { return !updater.isChecking(); }));
  // Lets events that are still queued run, so that a second report arriving late would be seen by
  // the counts below.
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.reports, QStringList({"loaded", "valid update"}));
  EXPECT_EQ(server.requestedPaths().size(), 1);
}

TEST_F(UpdaterTest, BestUpdateIsTheNewestVersionNotTheFirstItem) {
  const auto feed = Appcast::parse(fixture("update/appcast-three.xml"));
  ASSERT_TRUE(feed);
  // Versions are compared part by part as numbers: 1.10 is newer than 1.9, and a trailing zero
  // adds nothing, so 1.10.0 equals 1.10.
  struct Row {
    const char* current;
    const char* expected;  // nullptr: no update
  } rows[] = {{"1.0", "1.10"}, {"1.9", "1.10"}, {"1.10", nullptr}, {"1.10.0", nullptr}, {"2", nullptr}};
  for (const Row& row : rows) {
    const auto best = Updater::bestUpdate(*feed, QLatin1String(row.current));
    if (!row.expected) {
      EXPECT_FALSE(best) << row.current;
    } else {
      ASSERT_TRUE(best) << row.current;
      EXPECT_EQ(best->versionString, QLatin1String(row.expected)) << row.current;
    }
  }
  // Items without a version or without an enclosure are never offered.
  Appcast partial;
  AppcastItem noVersion;
  noVersion.fileURL = QUrl(QStringLiteral("https://x/a"));
  AppcastItem noEnclosure;
  // 9 is newer than the current 1, so only the missing enclosure can rule this item out.
  noEnclosure.versionString = QStringLiteral("9");
  partial.items = {noVersion, noEnclosure};
  EXPECT_FALSE(Updater::bestUpdate(partial, QStringLiteral("1")));
}

TEST_F(UpdaterTest, DownloadOnlyFetchesIntoAPrivateFileThatIsNeverExecutable) {
  QTemporaryDir folder;
  // QTemporaryDir creates just the outer folder, so the download has to create "updates" itself.
  updater.setDownloadFolder(folder.path() + QStringLiteral("/updates"));
  // A script that would leave a trace if anything ran it; the check on that path below relies on
  // this.
  const QByteArray payload = "#!/bin/sh\necho installed > /tmp/should-never-exist\n";
  server.route(QStringLiteral("/files/Quillet 2.1.tar.gz"), {200, payload});
  server.route(QStringLiteral("/files/.profile"), {200, payload});

  AppcastItem item;
  item.versionString = QStringLiteral("210");
  // %20 decodes to a blank in the last part of the path, and the blank becomes an underscore in
  // the saved name.
  item.fileURL = server.url(QStringLiteral("/files/Quillet%202.1.tar.gz"));
  item.contentLength = payload.size();
  const QString path = download(item);
  EXPECT_EQ(path, folder.path() + QStringLiteral("/updates/Quillet_2.1.tar.gz"));
  EXPECT_EQ(test::readFile(path), payload);
  // The mask covers the read, write and execute bits of owner, user, group and others. Qt reports
  // owner and current user separately, and both apply because the test owns the file; the bits for
  // group, others and execution must be clear.
  EXPECT_EQ(QFileInfo(path).permissions() & 0x7777,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/should-never-exist")));

  item.fileURL = server.url(QStringLiteral("/files/.profile"));
  EXPECT_EQ(download(item), folder.path() + QStringLiteral("/updates/profile"));  // no hidden file
  // A successful download is announced by the signal alone, so the delegate stays silent.
  EXPECT_TRUE(delegate.reports.isEmpty());
}

TEST_F(UpdaterTest, AFailedDownloadIsReportedAndLeavesNoFile) {
  QTemporaryDir folder;
  updater.setDownloadFolder(folder.path());
  updater.setLimits({.downloadBytes = 64 * 1024});
  server.route(QStringLiteral("/short.tar.gz"), {200, "only part"});
  server.route(QStringLiteral("/unannounced.tar.gz"),
               {200, QByteArray(100 * 1024, 'u'), "application/octet-stream", LoopbackHttpServer::kNoLength});
  LoopbackHttpServer::Response announced{200, {}, "application/octet-stream", 600LL * 1024 * 1024};
  announced.withholdBody = true;
  server.route(QStringLiteral("/announced.tar.gz"), announced);
  struct Row {
    const char* what;
    QUrl url;
    qint64 announced;
    UpdateError::Code code;
  } rows[] = {
      {"404", server.url(QStringLiteral("/missing.tar.gz")), -1, UpdateError::Code::DownloadFailed},
      {"fewer bytes than the feed announced", server.url(QStringLiteral("/short.tar.gz")), 4096,
       UpdateError::Code::DownloadFailed},
      {"refused port",
       QUrl(QStringLiteral("http://127.0.0.1:%1/u.tar.gz").arg(LoopbackHttpServer::refusedPort())), -1,
       UpdateError::Code::DownloadFailed},
      {"a local program", QUrl::fromLocalFile(QStringLiteral("/bin/sh")), -1, UpdateError::Code::InvalidDownload},
      {"no address", QUrl(), -1, UpdateError::Code::InvalidDownload},
      {"announced too large in the feed", server.url(QStringLiteral("/short.tar.gz")), 64 * 1024 + 1,
       UpdateError::Code::InvalidDownload},
      {"announced too large by the server, the body held back", server.url(QStringLiteral("/announced.tar.gz")), -1,
       UpdateError::Code::DownloadFailed},
      {"larger than allowed without a length", server.url(QStringLiteral("/unannounced.tar.gz")), -1,
       UpdateError::Code::DownloadFailed},
  };
  for (const Row& row : rows) {
    delegate = RecordingDelegate();
    AppcastItem item;
    item.versionString = QStringLiteral("300");
    item.fileURL = row.url;
    item.contentLength = row.announced;
    EXPECT_EQ(download(item), QString()) << row.what;
    EXPECT_EQ(delegate.reports, QStringList{QStringLiteral("download failed")}) << row.what;
    ASSERT_TRUE(delegate.error && delegate.update) << row.what;
    EXPECT_EQ(delegate.error->code, row.code) << row.what;
    EXPECT_EQ(delegate.update->versionString, QStringLiteral("300")) << row.what;
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << row.what;
  }
}

}  // namespace
}  // namespace quillet
