#include "platform/update/UpdateAlert.h"

#include <gtest/gtest.h>

#include "platform/update/Updater.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Signatures default to empty, which stands for an unsigned item, and a length of -1 stands for a
// feed that gives no size.
AppcastItem release(const char* version, const char* shown, qint64 length, const char* edSignature = "",
                    const char* dsaSignature = "") {
  AppcastItem item;
  item.versionString = QLatin1String(version);
  item.displayVersionString = QLatin1String(shown);
  item.contentLength = length;
  item.edSignature = QLatin1String(edSignature);
  item.dsaSignature = QLatin1String(dsaSignature);
  return item;
}

TEST(UpdateAlert, SaysWhatACheckFoundAndOffersADownloadOnlyForAnUpdate) {
  // Shared by the failed check and the failed download: the headline comes from the kind of alert,
  // the longer text from this description.
  const UpdateError failure{UpdateError::Code::FeedUnreachable, QStringLiteral("the update feed x could not be loaded")};
  // With an empty display version the headline falls back on the machine version, so the second
  // row says 210 where the first says 2.1.
  struct Row {
    const char* label;
    UpdateAlert alert;
    UpdateAlert::Kind kind;
    const char* text;
    const char* informative;  // a part of it
    bool offersDownload;
  } rows[] = {
      {"display version", UpdateAlert::updateAvailable(release("210", "2.1", 5), QStringLiteral("2.0")),
       UpdateAlert::Kind::UpdateAvailable, "Version 2.1 is available", "You have version 2.0.", true},
      {"machine version only", UpdateAlert::updateAvailable(release("210", "", 5), QStringLiteral("2.0")),
       UpdateAlert::Kind::UpdateAvailable, "Version 210 is available", "does not open or install it", true},
      {"up to date", UpdateAlert::upToDate(QStringLiteral("2.0")), UpdateAlert::Kind::UpToDate,
       "Quillet is up to date", "Version 2.0 is the newest", false},
      {"failed check", UpdateAlert::checkFailed(failure), UpdateAlert::Kind::CheckFailed,
       "Quillet could not check for updates", "could not be loaded", false},
      {"failed download", UpdateAlert::downloadFailed(failure), UpdateAlert::Kind::DownloadFailed,
       "The update could not be downloaded", "could not be loaded", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.alert.kind, row.kind);
    EXPECT_EQ(row.alert.text, QLatin1String(row.text));
    // Only a fragment is matched, so the rest of the text can change without touching this table.
    EXPECT_TRUE(row.alert.informativeText.contains(QLatin1String(row.informative))) << row.alert.informativeText.toStdString();
    EXPECT_EQ(row.alert.offersDownload(), row.offersDownload);
  }
}

// A downloaded file is described as what was checked and nothing more: a signature that nothing could
// verify is never presented as verified.
TEST(UpdateAlert, ADownloadTellsWhatWasCheckedAndWhatCouldNotBe) {
  // Each row names one phrase that must appear and the opposite one that must not, so an alert
  // that made both statements would fail.
  struct Row {
    const char* label;
    AppcastItem item;
    const char* says;
    const char* neverSays;
  } rows[] = {
      {"announced size", release("210", "2.1", 1234), "Its size matches the feed's, 1234 bytes.", "no size"},
      {"no size", release("210", "2.1", -1), "The feed gives no size to check it against.", "matches"},
      {"ed25519 signature", release("210", "2.1", 5, "c2lnbmF0dXJl"), "the signature was not verified", "no signature"},
      {"dsa signature", release("210", "2.1", 5, "", "c2lnbmF0dXJl"), "the signature was not verified", "no signature"},
      {"unsigned", release("210", "2.1", 5), "The feed gives no signature for this file.", "not verified"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const UpdateAlert alert = UpdateAlert::downloaded(row.item, QStringLiteral("/home/ann/Downloads/Quillet-2.1.tar.gz"));
    EXPECT_EQ(alert.kind, UpdateAlert::Kind::Downloaded);
    EXPECT_EQ(alert.text, QStringLiteral("Version 2.1 was downloaded"));
    // The file is already there, so this alert must not offer to fetch it again.
    EXPECT_FALSE(alert.offersDownload());
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("/home/ann/Downloads/Quillet-2.1.tar.gz")));
    EXPECT_TRUE(alert.informativeText.contains(QLatin1String(row.says))) << alert.informativeText.toStdString();
    EXPECT_FALSE(alert.informativeText.contains(QLatin1String(row.neverSays))) << alert.informativeText.toStdString();
  }
}

// Text from a feed or a server is cut before it is shown, the cut marked: nothing from outside can
// fill the dialog or hold it up while it is laid out.
TEST(UpdateAlert, CutsTextFromOutsideAndMarksTheCut) {
  const QString ellipsis(QChar(0x2026));
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  struct VersionRow {
    const char* label;
    QString version;
    QString shown;
  } versions[] = {
      {"short", QStringLiteral("2.1"), QStringLiteral("2.1")},
      {"at the bound", QString(64, QLatin1Char('9')), QString(64, QLatin1Char('9'))},
      {"one past the bound", QString(65, QLatin1Char('9')), QString(63, QLatin1Char('9')) + ellipsis},
      {"far past the bound", QString(5000, QLatin1Char('9')), QString(63, QLatin1Char('9')) + ellipsis},
      {"a pair at the cut is not split", QString(62, QLatin1Char('1')) + face + QLatin1Char('x'),
       QString(62, QLatin1Char('1')) + ellipsis},
  };
  for (const VersionRow& row : versions) {
    SCOPED_TRACE(row.label);
    AppcastItem item = release("9", "", 5);
    item.displayVersionString = row.version;
    EXPECT_EQ(UpdateAlert::shownVersion(item), row.shown);
    EXPECT_EQ(UpdateAlert::updateAvailable(item, QStringLiteral("2.0")).text,
              QStringLiteral("Version %1 is available").arg(row.shown));
    EXPECT_EQ(UpdateAlert::downloaded(item, QStringLiteral("/d/q.tar.gz")).text,
              QStringLiteral("Version %1 was downloaded").arg(row.shown));
  }

  const QString reason = QStringLiteral("the server answered 500 ") + QString(2000, QLatin1Char('x'));
  for (const QString& description : {QStringLiteral("the feed is empty"), QString(300, QLatin1Char('r')), reason}) {
    SCOPED_TRACE(description.size());
    const UpdateError error{UpdateError::Code::FeedUnreachable, description};
    const QString shown = description.size() <= 300 ? description : description.left(299) + ellipsis;
    EXPECT_EQ(UpdateAlert::checkFailed(error).informativeText, shown);
    EXPECT_EQ(UpdateAlert::downloadFailed(error).informativeText, shown);
  }
}

}  // namespace
}  // namespace quillet
