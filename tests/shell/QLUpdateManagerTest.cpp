#include "shell/QLUpdateManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::waitUntil;

class QLUpdateManagerTest : public ::testing::Test {
 protected:
  QLUpdateManagerTest() : defaults(QStringLiteral("com.quilletapp.Quillet"), folder.path()) {}

  void checkFeed(const QUrl& feed) {
    defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), feed.toString());
    bool finished = false;
    QObject::connect(&manager.updater(), &Updater::checkFinished, &manager.updater(), [&] { finished = true; });
    manager.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    QObject::disconnect(&manager.updater(), &Updater::checkFinished, &manager.updater(), nullptr);
  }

  static QUrl fixtureFeed(const char* name) {
    return QUrl::fromLocalFile(test::fixturePath(QStringLiteral("update/") + QLatin1String(name)));
  }
  static QUrl refusedFeed() {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(test::LoopbackHttpServer::refusedPort()));
  }

  QTemporaryDir folder;
  UserDefaults defaults;
  QLUpdateManager manager{&defaults};
};

TEST_F(QLUpdateManagerTest, WritesNothingUnlessTheDebugFlagIsSet) {
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  for (const QVariant& flag : {QVariant(), QVariant(false), QVariant(QStringLiteral("NO"))}) {
    if (flag.isValid()) {
      defaults.setObject(QLatin1String(QLUpdateManager::DefaultsKeys::kDebugMode), flag);
    }
    EXPECT_FALSE(manager.isInDebugMode());
    test::LogCapture log;
    checkFeed(fixtureFeed("appcast-three.xml"));
    checkFeed(refusedFeed());
    manager.failedToDownloadUpdate(manager.updater(), AppcastItem{},
                                   UpdateError{UpdateError::Code::DownloadFailed, QStringLiteral("disk full")});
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
    const std::string& retrieved = log.lines()[2];
    EXPECT_NE(retrieved.find("Quillet Updater: retrieved \n------------\npubDate: "), std::string::npos);
    size_t blocks = 0;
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
    manager.updater().setCurrentVersion(QStringLiteral("5"));
    checkFeed(fixtureFeed("appcast-three.xml"));
    EXPECT_TRUE(log.contains("Quillet Updater: No update was found!"));
  }
  {
    test::LogCapture log;
    const QUrl refused = refusedFeed();
    checkFeed(refused);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Quillet Updater: the update feed " + refused.toString().toStdString() +
                             " could not be loaded: "));
    EXPECT_NE(log.lines()[0].find("[info]"), std::string::npos);
  }
  {
    test::LogCapture log;
    manager.failedToDownloadUpdate(manager.updater(), AppcastItem{},
                                   UpdateError{UpdateError::Code::DownloadFailed, QStringLiteral("disk full")});
    EXPECT_TRUE(log.contains("Quillet Updater: disk full"));
  }
}

TEST_F(QLUpdateManagerTest, ItemsTextWritesAbsentValuesAsNull) {
  AppcastItem bare;
  AppcastItem dated;
  dated.dateString = QStringLiteral("Fri, 01 Jun 2018 10:00:00 +0000");
  dated.date = QDateTime::fromString(dated.dateString, Qt::RFC2822Date);
  dated.itemDescription = QStringLiteral("Newest");
  dated.fileURL = QUrl(QStringLiteral("https://x/q.tar.gz"));
  AppcastItem undated = dated;
  undated.dateString = QStringLiteral("sometime");
  undated.date = QDateTime();
  EXPECT_EQ(QLUpdateManager::itemsText({bare, dated, undated}),
            QStringLiteral("\n------------\n"
                           "pubDate: (null)\nitem description: (null)\nupdate URL: (null)\n------------\n"
                           "pubDate: 01 Jun 2018 10:00:00 +0000\nitem description: Newest\nupdate URL: https://x/q.tar.gz"
                           "\n------------\n"
                           "pubDate: sometime\nitem description: Newest\nupdate URL: https://x/q.tar.gz\n------------\n"));
  EXPECT_EQ(QLUpdateManager::itemsText({}), QStringLiteral("\n------------\n"));
}

TEST_F(QLUpdateManagerTest, FeedAddressIsOursUnlessOneIsStored) {
  EXPECT_EQ(manager.feedURL(), QUrl(QLatin1String(QLUpdateManager::kDefaultFeedURL)));
  defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), QStringLiteral("  "));
  EXPECT_EQ(manager.feedURL(), QUrl(QLatin1String(QLUpdateManager::kDefaultFeedURL)));
  defaults.setString(QLatin1String(QLUpdateManager::DefaultsKeys::kFeedURL), QStringLiteral("http://127.0.0.1:9/a.xml"));
  EXPECT_EQ(manager.feedURL(), QUrl(QStringLiteral("http://127.0.0.1:9/a.xml")));
  EXPECT_EQ(manager.updater().delegate(), &manager);
}

}  // namespace
}  // namespace quillet
