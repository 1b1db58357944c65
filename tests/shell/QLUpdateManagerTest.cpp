#include "shell/QLUpdateManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/update/UpdateDialog.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;

// The update dialogs on screen.
QList<UpdateDialog*> shownDialogs() {
  // Qt's list of top-level widgets also holds hidden ones, so a closed dialog that still exists
  // must be filtered out by its visibility.
  QList<UpdateDialog*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<UpdateDialog*>(widget);
    if (dialog && dialog->isVisible()) shown << dialog;
  }
  return shown;
}

// A fixture feed whose enclosure lies on `server`.
QByteArray feedFixture(const char* name, const LoopbackHttpServer& server, qint64 length) {
  // The fixture holds placeholders because the server's address is known only at run time. The
  // length is what the feed will claim, which need not be the real size of the file; the download
  // test uses that to provoke a mismatch.
  QByteArray xml = test::readFile(test::fixturePath(QStringLiteral("update/") + QLatin1String(name)));
  xml.replace("@SERVER@", server.url(QString()).toEncoded());
  xml.replace("@LENGTH@", QByteArray::number(length));
  return xml;
}

// A FIFO that notices whether anything opens it for reading. A reader is let go at once (it reads an
// empty file), so that a test that catches one still ends.
class FifoWatch {
 public:
  bool made() const { return fifo_.isPlanted(); }
  bool opened() const { return fifo_.opened(); }
  const QString& path() const { return path_; }

 private:
  QTemporaryDir folder_;
  QString path_{folder_.filePath(QStringLiteral("picture"))};
  test::PlantedFifo fifo_{path_, 0};
};

class QLUpdateManagerTest : public ::testing::Test {
 protected:
  // The defaults are kept in the temporary folder, so flags and addresses stored by a test don't
  // reach the user's own settings.
  QLUpdateManagerTest() : defaults(QStringLiteral("com.quilletapp.Quillet"), folder.path()) {}

  void checkFeed(const QUrl& feed) {
    // The address goes through the defaults, the same way the manager finds it in use, so each
    // check also exercises that lookup.
    defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), feed.toString());
    bool finished = false;
    QObject::connect(&manager.updater(), &Updater::checkFinished, &manager.updater(), [&] { finished = true; });
    manager.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The lambda refers to a local variable, so the connection must be gone before this returns; a
    // later check would otherwise write to a dead stack slot.
    QObject::disconnect(&manager.updater(), &Updater::checkFinished, &manager.updater(), nullptr);
  }

  static QUrl fixtureFeed(const char* name) {
    return QUrl::fromLocalFile(test::fixturePath(QStringLiteral("update/") + QLatin1String(name)));
  }
  static QUrl refusedFeed() {
    // A port where nothing accepts connections, so the check fails to load instead of finding a
    // feed that cannot be read.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(test::LoopbackHttpServer::refusedPort()));
  }

  // The one dialog the last check or download left on screen.
  UpdateDialog* theDialog() {
    const QList<UpdateDialog*> shown = shownDialogs();
    EXPECT_EQ(shown.size(), 1);
    // The size check above records a failure but goes on, so an empty list has to be handled here;
    // callers assert on the null.
    return shown.isEmpty() ? nullptr : shown.front();
  }

  // Clicks one of the dialog's buttons and waits for whatever it started.
  void click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    bool finished = false;
    QObject::connect(&manager.updater(), &Updater::downloadFinished, &manager.updater(), [&] { finished = true; });
    button->click();
    // Only Download starts work that outlasts the click. Waiting after Later or OK would run into
    // the timeout, as no download ever finishes.
    if (button->text() == QLatin1String("Download")) {
      EXPECT_TRUE(waitUntil([&] { return finished; }));
    }
    QObject::disconnect(&manager.updater(), &Updater::downloadFinished, &manager.updater(), nullptr);
    // Lets queued events run, so the caller sees the dialogs as they are after the click.
    QApplication::processEvents();
  }

  // Members are built in this order and destroyed in reverse: the defaults need the folder's path,
  // and the manager holds a pointer to the defaults, so neither may move below its user.
  QTemporaryDir folder;
  UserDefaults defaults;
  QLUpdateManager manager{&defaults};
};

TEST_F(QLUpdateManagerTest, WritesNothingUnlessTheDebugFlagIsSet) {
  // The setting is for the whole process. It keeps the loopback request from being sent to a proxy
  // set up on the machine.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  // The invalid value stands for a flag that was never stored, which is why it is not written
  // below. The string "NO" must count as off, though it is not empty.
  for (const QVariant& flag : {QVariant(), QVariant(false), QVariant(QStringLiteral("NO"))}) {
    if (flag.isValid()) {
      defaults.setObject(QLatin1String(QLUpdateManager::DefaultsKeys::kDebugMode), flag);
    }
    EXPECT_FALSE(manager.isInDebugMode());
    test::LogCapture log;
    checkFeed(fixtureFeed("appcast-three.xml"));
    checkFeed(refusedFeed());
    // Called directly, as the updater would call its delegate, so a download failure is covered
    // without a download. With the two checks above, this covers a loaded feed, a refused feed and
    // a failed file.
    manager.failedToDownloadUpdate(manager.updater(), AppcastItem{},
                                   UpdateError{UpdateError::Code::DownloadFailed, QStringLiteral("disk full")});
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  }
}

TEST_F(QLUpdateManagerTest, InDebugModeLogsTheFeedAndEachReport) {
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  defaults.setBool(QLatin1String(QLUpdateManager::DefaultsKeys::kDebugMode), true);
  ASSERT_TRUE(manager.isInDebugMode());
  {
    test::LogCapture log;
    const QUrl feed = fixtureFeed("appcast-three.xml");
    checkFeed(feed);
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("Quillet Updater: Fetched update info from " + feed.toString().toStdString()));
    EXPECT_TRUE(log.contains("Quillet Updater: found 3 versions."));
    EXPECT_TRUE(log.contains("Quillet Updater: found valid update"));  // 1.10 is newer than this build
    // The list of items is the third line logged, after the fetch and the count; moving a log call
    // in the manager breaks this index.
    const std::string& retrieved = log.lines()[2];
    EXPECT_NE(retrieved.find("Quillet Updater: retrieved \n------------\npubDate: "), std::string::npos);
    size_t blocks = 0;
    // Searching on from at + 1 finds each separator once, since the last match begins at at.
    for (size_t at = retrieved.find("\n------------\n"); at != std::string::npos;
         at = retrieved.find("\n------------\n", at + 1)) {
      ++blocks;
    }
    EXPECT_EQ(blocks, 4u);  // one before the first item and one after each of the three
    EXPECT_NE(retrieved.find("item description: Middle\nupdate URL: https://www.quilletapp.com/files/Quillet-1.9.tar.gz"),
              std::string::npos);
  }
  {
    test::LogCapture log;
    // Version 5 is above every item in the fixture, whose newest is 1.10, so the same feed now
    // yields no update.
    manager.updater().setCurrentVersion(QStringLiteral("5"));
    checkFeed(fixtureFeed("appcast-three.xml"));
    EXPECT_TRUE(log.contains("Quillet Updater: No update was found!"));
  }
  {
    test::LogCapture log;
    const QUrl refused = refusedFeed();
    checkFeed(refused);
    // A feed that could not be loaded gives one line only: no fetch, count or list follows it. The
    // line is logged as information, not as an error.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Quillet Updater: the update feed " + refused.toString().toStdString() +
                             " could not be loaded: "));
    EXPECT_NE(log.lines()[0].find("[info]"), std::string::npos);
  }
  {
    // A feed without items: no "found" line, as there are no versions to count.
    test::LogCapture log;
    const QUrl empty = fixtureFeed("appcast-none.xml");
    checkFeed(empty);
    EXPECT_TRUE(log.contains("Quillet Updater: Fetched update info from " + empty.toString().toStdString()));
    EXPECT_FALSE(log.contains("Quillet Updater: found "));
    EXPECT_TRUE(log.contains("Quillet Updater: retrieved \n------------\n"));
    EXPECT_TRUE(log.contains("Quillet Updater: No update was found!"));
  }
  {
    test::LogCapture log;
    // In debug mode the same call as in the silent test writes the error's own text after the
    // prefix.
    manager.failedToDownloadUpdate(manager.updater(), AppcastItem{},
                                   UpdateError{UpdateError::Code::DownloadFailed, QStringLiteral("disk full")});
    EXPECT_TRUE(log.contains("Quillet Updater: disk full"));
  }
}

// A check from the menu ends with a dialog that says what it found, whatever the feed was.
TEST_F(QLUpdateManagerTest, TheUserIsToldWhatTheCheckFound) {
  LoopbackHttpServer server;
  LoopbackHttpServer otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(server.isListening() && otherHost.isListening());
  server.route(QStringLiteral("/one.xml"), {200, feedFixture("appcast-one.xml", server, 10), "application/rss+xml"});
  server.route(QStringLiteral("/three.xml"), {200, feedFixture("appcast-three.xml", server, 10), "application/rss+xml"});
  server.route(QStringLiteral("/none.xml"), {200, feedFixture("appcast-none.xml", server, 10), "application/rss+xml"});
  server.route(QStringLiteral("/broken.xml"), {200, feedFixture("appcast-broken.xml", server, 10), "application/rss+xml"});
  const QByteArray deep = "<rss><channel><title>" + QByteArray("<b>").repeated(100000) + "x" +
                          QByteArray("</b>").repeated(100000) + "</title></channel></rss>";
  server.route(QStringLiteral("/deep.xml"), {200, deep, "application/rss+xml"});
  otherHost.route(QStringLiteral("/one.xml"), {200, feedFixture("appcast-one.xml", otherHost, 10), "application/rss+xml"});
  LoopbackHttpServer::Response moved{302, "moved", "text/plain"};
  moved.location = otherHost.url(QStringLiteral("/one.xml"));
  server.route(QStringLiteral("/moved.xml"), moved);
  struct Row {
    const char* label;
    QString path;
    const char* current;
    const char* text;
    const char* informative;  // a part of it
    bool offersDownload;
  } rows[] = {
      {"one newer item", "/one.xml", "2.0", "Version 2.1 is available", "You have version 2.0.", true},
      {"three items, the newest not first", "/three.xml", "1.2", "Version 1.10 is available", "You have version 1.2.", true},
      {"three items, all older", "/three.xml", "5", "Quillet is up to date", "Version 5 is the newest", false},
      {"no items", "/none.xml", "2.0", "Quillet is up to date", "Version 2.0 is the newest", false},
      {"a broken feed", "/broken.xml", "2.0", "Quillet could not check for updates", "cannot be read", false},
      {"a feed nested 100,000 deep", "/deep.xml", "2.0", "Quillet could not check for updates",
       "the feed is nested deeper than 32 elements", false},
      {"no feed there", "/gone.xml", "2.0", "Quillet could not check for updates", "could not be loaded", false},
      {"moved to another host", "/moved.xml", "2.0", "Version 2.1 is available", "You have version 2.0.", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    manager.updater().setCurrentVersion(QLatin1String(row.current));
    checkFeed(server.url(row.path));
    UpdateDialog* dialog = theDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QLatin1String(UpdateDialog::kObjectName));
    EXPECT_EQ(dialog->text(), QLatin1String(row.text));
    EXPECT_TRUE(dialog->informativeText().contains(QLatin1String(row.informative))) << dialog->informativeText().toStdString();
    EXPECT_EQ(dialog->downloadButton() != nullptr, row.offersDownload);
    ASSERT_TRUE(dialog->closeButton());
    EXPECT_EQ(dialog->closeButton()->text(), row.offersDownload ? QStringLiteral("Later") : QStringLiteral("OK"));
    click(dialog->closeButton());
    EXPECT_TRUE(shownDialogs().isEmpty());
  }
  EXPECT_EQ(otherHost.requestedPaths(), QStringList{QStringLiteral("/one.xml")});
  EXPECT_FALSE(server.requestedPaths().contains(QStringLiteral("/files/Quillet-2.1.tar.gz"))) << "Later fetches nothing";
}

// What the feed or the server says is shown as it stands, never as markup, and cut: an image it names
// (here a FIFO, which would hold the program for good) is never loaded.
TEST_F(QLUpdateManagerTest, TextFromTheFeedOrTheServerIsShownPlainAndCut) {
  FifoWatch fifo;
  if (!fifo.made()) GTEST_SKIP() << "cannot make a FIFO here";
  LoopbackHttpServer server;
  ASSERT_TRUE(server.isListening());
  const QByteArray picture = "<img src=\"" + QFile::encodeName(fifo.path()) + "\">";
  QByteArray feed = feedFixture("appcast-one.xml", server, 10);
  feed.replace("<title>Version 2.1</title>", "<title>Version 2.1</title><sparkle:shortVersionString><![CDATA[" +
                                                  picture + QByteArray(3000, '9') + "]]></sparkle:shortVersionString>");
  server.route(QStringLiteral("/picture.xml"), {200, feed, "application/rss+xml"});
  LoopbackHttpServer::Response failing{500, "no", "text/plain"};
  failing.reason = picture + QByteArray(3000, 'x');
  server.route(QStringLiteral("/failing.xml"), failing);
  const QString ellipsis(QChar(0x2026));
  struct Row {
    const char* label;
    const char* path;
    QString text;
    QString informativeStart;
  } rows[] = {
      {"a version that is markup", "/picture.xml", QStringLiteral("Version %1 is available").arg(QString::fromUtf8(picture + QByteArray(63 - picture.size(), '9')) + ellipsis),
       QStringLiteral("You have version 2.0.")},
      {"a reason phrase that is markup", "/failing.xml", QStringLiteral("Quillet could not check for updates"),
       QStringLiteral("the update feed %1 could not be loaded: ").arg(server.url(QStringLiteral("/failing.xml")).toString())},
  };
  manager.updater().setCurrentVersion(QStringLiteral("2.0"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    checkFeed(server.url(QLatin1String(row.path)));
    UpdateDialog* dialog = theDialog();
    ASSERT_TRUE(dialog);
    dialog->adjustSize();
    QApplication::processEvents();
    EXPECT_FALSE(fifo.opened()) << "the dialog loaded an image its text names";
    EXPECT_EQ(dialog->text(), row.text);
    EXPECT_TRUE(dialog->informativeText().startsWith(row.informativeStart)) << dialog->informativeText().toStdString();
    EXPECT_LE(dialog->informativeText().size(), UpdateAlert::kMaximumReasonLength);
    click(dialog->closeButton());
  }
}

// A check that hangs on a slow feed ends at the feed's deadline; asking again meanwhile says so.
TEST_F(QLUpdateManagerTest, ASecondCheckWhileOneRunsSaysSoAndTheFeedHasADeadline) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.isListening());
  LoopbackHttpServer::Response slow{200, feedFixture("appcast-one.xml", server, 10), "application/rss+xml"};
  slow.trickleMs = 200;
  server.route(QStringLiteral("/slow.xml"), slow);
  manager.updater().setLimits({.feedDeadlineMs = 2000});
  defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), server.url(QStringLiteral("/slow.xml")).toString());
  bool finished = false;
  QObject::connect(&manager.updater(), &Updater::checkFinished, &manager.updater(), [&] { finished = true; });
  manager.checkForUpdates();
  ASSERT_TRUE(waitUntil([&] { return server.requestedPaths().size() == 1; }));
  manager.checkForUpdates();
  UpdateDialog* running = theDialog();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->text(), QStringLiteral("Quillet is already checking for updates"));
  EXPECT_FALSE(finished);
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  UpdateDialog* failed = theDialog();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text(), QStringLiteral("Quillet could not check for updates"));
  EXPECT_TRUE(failed->informativeText().contains(QStringLiteral("the whole feed did not arrive within 2 seconds")))
      << failed->informativeText().toStdString();
  EXPECT_EQ(server.requestedPaths().size(), 1) << "the second request fetched nothing";
  click(failed->closeButton());
}

// Download puts the file in the user's Downloads folder, checked against the feed's size, never over a
// file already there, never executable and never run; a signature that cannot be checked is said to be
// unchecked.
TEST_F(QLUpdateManagerTest, DownloadSavesTheFileInDownloadsAndSaysWhatWasChecked) {
  LoopbackHttpServer server;
  ASSERT_TRUE(server.isListening());
  // The payload is a script that would create this file, so its absence at the end shows that the
  // download was not executed.
  const QString ran = test::homeDir() + QStringLiteral("/ran");
  const QByteArray payload = "#!/bin/sh\necho installed > " + QFile::encodeName(ran) + "\n";
  server.route(QStringLiteral("/files/Quillet-2.1.tar.gz"), {200, payload});
  server.route(QStringLiteral("/one.xml"), {200, feedFixture("appcast-one.xml", server, payload.size()), "text/xml"});
  // The feed promises ten bytes more than the server sends, so the finished transfer must still be
  // treated as failed.
  server.route(QStringLiteral("/longer.xml"),
               {200, feedFixture("appcast-one.xml", server, payload.size() + 10), "text/xml"});
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // Stops the test before it writes anything if Downloads lies outside the test's home folder.
  ASSERT_TRUE(downloads.startsWith(test::homeDir()));
  manager.updater().setCurrentVersion(QStringLiteral("2.0"));

  struct Row {
    const char* label;
    const char* feed;
    const char* text;
    QString file;  // where the download went; empty: nowhere
  } rows[] = {
      {"first download", "/one.xml", "Version 2.1 was downloaded", downloads + QStringLiteral("/Quillet-2.1.tar.gz")},
      {"the file is there already", "/one.xml", "Version 2.1 was downloaded",
       downloads + QStringLiteral("/Quillet-2.1-1.tar.gz")},
      {"fewer bytes than the feed announced", "/longer.xml", "The update could not be downloaded", QString()},
  };
  // The rows depend on their order: the first leaves Quillet-2.1.tar.gz behind, which forces the
  // second to the name with -1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Hidden files are listed too, so a partial file left under a dotted name would be noticed.
    const QStringList before = QDir(downloads).entryList(QDir::Files | QDir::Hidden);
    checkFeed(server.url(QLatin1String(row.feed)));
    UpdateDialog* offer = theDialog();
    ASSERT_TRUE(offer && offer->downloadButton());
    // Capturing starts after the check, so the log holds only what the download wrote.
    test::LogCapture log;
    click(offer->downloadButton());
    UpdateDialog* result = theDialog();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text(), QLatin1String(row.text));
    QStringList now = QDir(downloads).entryList(QDir::Files | QDir::Hidden);
    if (row.file.isEmpty()) {
      EXPECT_EQ(now, before) << "nothing is left of a failed download";
      EXPECT_TRUE(result->informativeText().contains(QStringLiteral("the feed announced"))) << result->informativeText().toStdString();
    } else {
      // Files from earlier rows must be unchanged. As every earlier file is compared with the
      // payload, the folder must hold nothing else when the test starts.
      for (const QString& name : before) EXPECT_EQ(test::readFile(downloads + QLatin1Char('/') + name), payload);
      // Taking the expected name out of the new listing must give the old one, so exactly that
      // file was added; the read below proves it exists.
      now.removeAll(QFileInfo(row.file).fileName());
      EXPECT_EQ(now, before);
      EXPECT_EQ(test::readFile(row.file), payload);
      // The mask covers read, write and execute for owner, user, group and others. What remains is
      // reading and writing for the owner alone. Qt reports the current user's rights beside the
      // owner's, hence both pairs.
      EXPECT_EQ(QFileInfo(row.file).permissions() & 0x7777,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
      EXPECT_TRUE(result->informativeText().contains(row.file));
      EXPECT_TRUE(result->informativeText().contains(QStringLiteral("%1 bytes").arg(payload.size())));
      EXPECT_TRUE(result->informativeText().contains(QStringLiteral("the signature was not verified")));
      EXPECT_TRUE(log.contains("there is no key to verify the signature with; it was not verified"));
    }
    click(result->closeButton());
    EXPECT_TRUE(shownDialogs().isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(ran)) << "a downloaded file is never run";
}

// Covers three cases of the date: none, one that parses and one that does not. The parsed one is
// written from the date value, which drops the weekday "Fri,"; the unparsed one falls back to the
// feed's own text, "sometime".
TEST_F(QLUpdateManagerTest, ItemsTextWritesAbsentValuesAsNull) {
  AppcastItem bare;
  AppcastItem dated;
  dated.dateString = QStringLiteral("Fri, 01 Jun 2018 10:00:00 +0000");
  dated.date = QDateTime::fromString(dated.dateString, Qt::RFC2822Date);
  dated.itemDescription = QStringLiteral("Newest");
  dated.fileURL = QUrl(QStringLiteral("https://x/q.tar.gz"));
  AppcastItem undated = dated;
  // Copied from the dated item, so only the date differs between the two blocks of expected text.
  undated.dateString = QStringLiteral("sometime");
  undated.date = QDateTime();
  EXPECT_EQ(QLUpdateManager::itemsText({bare, dated, undated}),
            QStringLiteral("\n------------\n"
                           "pubDate: (null)\nitem description: (null)\nupdate URL: (null)\n------------\n"
                           "pubDate: 01 Jun 2018 10:00:00 +0000\nitem description: Newest\nupdate URL: https://x/q.tar.gz"
                           "\n------------\n"
                           "pubDate: sometime\nitem description: Newest\nupdate URL: https://x/q.tar.gz\n------------\n"));
  // The opening separator is written even without items, so n items give n + 1 separators.
  EXPECT_EQ(QLUpdateManager::itemsText({}), QStringLiteral("\n------------\n"));
}

TEST_F(QLUpdateManagerTest, FeedAddressIsOursUnlessOneIsStored) {
  EXPECT_EQ(manager.feedURL(), QUrl(QLatin1String(QLUpdateManager::kDefaultFeedURL)));
  // A stored address of blanks counts as none, so the default stays in force.
  defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), QStringLiteral("  "));
  EXPECT_EQ(manager.feedURL(), QUrl(QLatin1String(QLUpdateManager::kDefaultFeedURL)));
  defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), QStringLiteral("http://127.0.0.1:9/a.xml"));
  EXPECT_EQ(manager.feedURL(), QUrl(QStringLiteral("http://127.0.0.1:9/a.xml")));
  // Without this link the updater's reports would not reach the manager, and nothing would be
  // logged.
  EXPECT_EQ(manager.updater().delegate(), &manager);
}

}  // namespace
}  // namespace quillet
