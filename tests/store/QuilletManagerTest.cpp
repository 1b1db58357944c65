#include "store/QuilletManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Volumes.h"
#include "platform/plist/KeyedURLArchive.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

class QuilletManagerBadgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid() && files_.isValid());
    distributed_.addObserver(QStringLiteral("QuilletChangedNote"), [this](const QString& n) { events_ << n; });
    center_.addObserver(QStringLiteral("BadgesChanged"), this, [this](const Notification& n) { events_ << n.name; });
  }

  std::unique_ptr<QuilletManager> manager() {
    QuilletManager::Collaborators c;
    c.sharedDefaults = defaults_.get();
    c.distributedCenter = &distributed_;
    c.notificationCenter = &center_;
    c.applicationRegistry = &apps_.registry();
    return std::make_unique<QuilletManager>(c);
  }
  // What the badge extension sees: the suite's file, read afresh.
  std::optional<std::vector<std::string>> storedForExtension() {
    defaults_->synchronize();
    const auto domain = UserDefaults::persistentDomain(QStringLiteral("group.com.quilletapp"), config_.path());
    if (!domain || !domain->contains(QStringLiteral("Finder Notes URLs"))) return std::nullopt;
    return KeyedURLArchive::decode(domain->value(QStringLiteral("Finder Notes URLs")).toByteArray().toStdString());
  }
  QString file(const QString& name) {
    const QString path = files_.filePath(name);
    test::writeFile(path, "x");
    return path;
  }
  static QString text(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

  QTemporaryDir config_, files_;
  std::unique_ptr<UserDefaults> defaults_ =
      std::make_unique<UserDefaults>(QStringLiteral("group.com.quilletapp"), config_.path());
  FakeDistributedCenter distributed_;
  NotificationCenter center_;
  test::FixtureApplications apps_;
  QStringList events_;
};

TEST_F(QuilletManagerBadgeTest, FirstStartHasAnEmptyListAndWritesNothing) {
  auto m = manager();
  EXPECT_TRUE(m->finderNoteURLs().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(defaults_->filePath()));
  EXPECT_TRUE(events_.isEmpty());
}

TEST_F(QuilletManagerBadgeTest, AddingStoresThenAnnouncesAndRoundTrips) {
  auto m = manager();
  const QString list = file(QStringLiteral("My list.txt"));
  m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), list);
  EXPECT_EQ(events_, (QStringList{QStringLiteral("QuilletChangedNote"), QStringLiteral("BadgesChanged")}));
  EXPECT_EQ(storedForExtension(), (std::vector<std::string>{text(QUrl::fromLocalFile(list)).toStdString()}));

  // The same URL again, from another note: nothing is written or posted.
  events_.clear();
  m->addURLtoStoreFor(QStringLiteral("org.example.Other"), list);
  EXPECT_TRUE(events_.isEmpty());

  m->addURLtoStoreFor(QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.Safari"));
  m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), files_.path());
  const QList<QUrl> expected{QUrl::fromLocalFile(list), QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.Safari"))),
                             QUrl::fromLocalFile(files_.path() + u'/')};
  EXPECT_EQ(m->finderNoteURLs(), expected);

  defaults_ = std::make_unique<UserDefaults>(QStringLiteral("group.com.quilletapp"), config_.path());
  EXPECT_EQ(manager()->finderNoteURLs(), expected);
}

TEST_F(QuilletManagerBadgeTest, BadgeURLsOfEachKindOfNote) {
  auto m = manager();
  ScopedVolumeName startupVolume(QStringLiteral("Macintosh HD"));
  const QString cwd = QDir::currentPath();
  const struct {
    const char* bundleID;
    const char* docID;
    std::optional<QString> expected;  // as the extension reads it
  } cases[] = {
      {"com.apple.Safari", "com.apple.Safari", text(QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.Safari"))))},
      {"org.example.Missing", "org.example.Missing", std::nullopt},  // not installed
      {"com.apple.finder", "com.apple.finder", text(QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.finder"))))},
      {"com.apple.finder", "Macintosh HD:Users:ann:notes.txt", QStringLiteral("file:///Users/ann/notes.txt")},
      {"com.apple.finder", "Backup:Users:ann:notes.txt", std::nullopt},
      {"com.apple.TextEdit", "/Users/ann/My list.txt", QStringLiteral("file:///Users/ann/My%20list.txt")},
      {"com.apple.Safari", "http://example.org/", text(QUrl::fromLocalFile(cwd + QStringLiteral("/http://example.org/")))},
      {"com.apple.TextEdit", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = m->badgeURLFor(QString::fromUtf8(c.bundleID), QString::fromUtf8(c.docID));
    EXPECT_EQ(url ? std::optional<QString>(text(*url)) : std::nullopt, c.expected) << c.docID;
  }

  // A note without a badge URL changes nothing.
  m->addURLtoStoreFor(QStringLiteral("com.apple.finder"), QStringLiteral("Backup:Users:ann:notes.txt"));
  m->removeURLfromStoreForNote(QStringLiteral("org.example.Missing"), QStringLiteral("org.example.Missing"));
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(defaults_->filePath()));
}

TEST_F(QuilletManagerBadgeTest, RemovingKeepsTheOrderOfTheOthers) {
  auto m = manager();
  const QString a = file(QStringLiteral("a")), b = file(QStringLiteral("b")), c = file(QStringLiteral("c"));
  for (const QString& p : {a, b, c}) m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), p);
  events_.clear();
  m->removeURLfromStoreForNote(QStringLiteral("com.apple.TextEdit"), b);
  EXPECT_EQ(m->finderNoteURLs(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(c)}));
  EXPECT_EQ(events_, (QStringList{QStringLiteral("QuilletChangedNote"), QStringLiteral("BadgesChanged")}));
  events_.clear();
  m->removeURLfromStoreForNote(QStringLiteral("com.apple.TextEdit"), b);
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_EQ(storedForExtension()->size(), 2u);

  m->notifyFinderExtensionBadgeShouldChange();
  EXPECT_EQ(distributed_.posted().last(), QStringLiteral("QuilletChangedNote"));
  EXPECT_EQ(events_, QStringList{QStringLiteral("QuilletChangedNote")});
}

TEST_F(QuilletManagerBadgeTest, ADamagedStoredListReadsAsEmptyAndIsOverwritten) {
  const std::string notAURL = *KeyedURLArchive::encode({"file:///a", "not a url%"});
  const std::string archive = *KeyedURLArchive::encode({"file:///a"});
  const struct {
    const char* what;
    QVariant value;
  } cases[] = {
      {"junk bytes", QByteArray("garbage")},
      {"half an archive", QByteArray(archive.data(), qsizetype(archive.size() / 2))},
      {"a string, not data", QStringLiteral("file:///a")},
      {"an archive holding a non-URL", QByteArray(notAURL.data(), qsizetype(notAURL.size()))},
  };
  for (const auto& c : cases) {
    defaults_->setObject(QStringLiteral("Finder Notes URLs"), c.value);
    test::LogCapture log;
    auto m = manager();
    EXPECT_TRUE(m->finderNoteURLs().isEmpty()) << c.what;
    const QString path = file(QStringLiteral("note.txt"));
    m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), path);
    EXPECT_EQ(storedForExtension(), (std::vector<std::string>{text(QUrl::fromLocalFile(path)).toStdString()})) << c.what;
  }
}

}  // namespace
}  // namespace quillet
