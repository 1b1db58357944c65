#include "platform/update/Appcast.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(AppcastTest, ReadsTheItemsOfAFeed) {
  QString error;
  const auto feed = Appcast::parse(test::readFile(test::fixturePath(QStringLiteral("update/appcast.xml"))), &error);
  ASSERT_TRUE(feed) << error.toStdString();
  EXPECT_EQ(feed->title, QStringLiteral("Quillet Changelog"));
  // Items keep the order of the feed and are indexed below, so their number is settled first.
  ASSERT_EQ(feed->items.size(), 2);

  const AppcastItem& newest = feed->items[0];
  EXPECT_EQ(newest.title, QStringLiteral("Version 2.1"));
  EXPECT_EQ(newest.versionString, QStringLiteral("210"));  // the element form
  EXPECT_EQ(newest.displayVersionString, QStringLiteral("2.1"));
  EXPECT_EQ(newest.itemDescription, QStringLiteral("<ul><li>Notes follow tabs</li></ul>"));
  EXPECT_EQ(newest.infoURL, QUrl(QStringLiteral("https://www.quilletapp.com/releases/2.1")));
  EXPECT_EQ(newest.fileURL, QUrl(QStringLiteral("https://www.quilletapp.com/files/Quillet-2.1.tar.gz")));
  EXPECT_EQ(newest.contentLength, 1623481);
  EXPECT_EQ(newest.mimeType, QStringLiteral("application/octet-stream"));
  EXPECT_EQ(newest.dateString, QStringLiteral("Wed, 09 Jan 2019 19:20:11 +0000"));
  // The date is kept twice, as the feed's own text and parsed. Comparing in UTC makes the result
  // independent of the zone in which the parsed value is held.
  EXPECT_EQ(newest.date.toUTC(), QDateTime(QDate(2019, 1, 9), QTime(19, 20, 11), Qt::UTC));

  const AppcastItem& older = feed->items[1];
  EXPECT_EQ(older.versionString, QStringLiteral("200"));  // the enclosure's attribute
  EXPECT_EQ(older.itemDescription, QStringLiteral("First Linux build"));  // markup outside CDATA: its text
  EXPECT_EQ(older.date.toUTC(), QDateTime(QDate(2018, 12, 3), QTime(7, 0), Qt::UTC));
  EXPECT_FALSE(older.infoURL.isValid());
}

TEST(AppcastTest, VersionElementWinsOverTheEnclosureWhereverItStands) {
  // In the first item the enclosure comes before the version element, so the element has to
  // replace a value already read. Its length "oops" becomes -1, and its date stays readable as
  // text though it cannot be parsed. The third item has the right local names but no namespace, so
  // neither 7 nor 8 counts.
  const QByteArray xml = R"(<rss xmlns:s="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
      <item><enclosure url="https://x/a" s:version="1" length="oops"/><s:version>2</s:version><pubDate>never</pubDate></item>
      <item><enclosure url="https://x/b"/></item>
      <item><version>7</version><enclosure url="https://x/c" version="8"/></item>
    </channel></rss>)";
  const auto feed = Appcast::parse(xml);
  ASSERT_TRUE(feed);
  ASSERT_EQ(feed->items.size(), 3);
  EXPECT_EQ(feed->items[0].versionString, QStringLiteral("2"));
  EXPECT_EQ(feed->items[0].contentLength, -1);
  EXPECT_FALSE(feed->items[0].date.isValid());
  EXPECT_EQ(feed->items[0].dateString, QStringLiteral("never"));
  EXPECT_TRUE(feed->items[1].versionString.isEmpty());
  EXPECT_TRUE(feed->items[2].versionString.isEmpty());  // only the update namespace counts
}

TEST(AppcastTest, ReadsTheEnclosuresSignaturesInTheUpdateNamespaceOnly) {
  // The first signature is padded with blanks, which must be trimmed. Either kind makes an item
  // signed, and the signature without a namespace is ignored.
  const QByteArray xml = R"(<rss xmlns:s="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
      <item><enclosure url="https://x/a" s:edSignature=" ZWQ= "/></item>
      <item><enclosure url="https://x/b" s:dsaSignature="ZHNh"/></item>
      <item><enclosure url="https://x/c" edSignature="bm90IG91cnM="/></item>
    </channel></rss>)";
  const auto feed = Appcast::parse(xml);
  ASSERT_TRUE(feed);
  ASSERT_EQ(feed->items.size(), 3);
  EXPECT_EQ(feed->items[0].edSignature, QStringLiteral("ZWQ="));
  // isSigned tells that the feed gives a signature; no file has been checked against it at this
  // point.
  EXPECT_TRUE(feed->items[0].isSigned());
  EXPECT_EQ(feed->items[1].dsaSignature, QStringLiteral("ZHNh"));
  EXPECT_TRUE(feed->items[1].isSigned());
  EXPECT_FALSE(feed->items[2].isSigned());
}

TEST(AppcastTest, RefusesWhatIsNotAFeed) {
  // The rows range from no XML at all to well-formed XML of the wrong shape, such as an rss
  // element without a channel. In the last one each entity repeats the one before ten times, so
  // one &e; stands for 10,000 copies of a and the title for 30,000; the document has to be
  // refused.
  const char* rows[] = {
      "",
      "not xml at all",
      "<html><body>Sign in to the hotel network</body></html>",
      "<rss><channel><item><title>cut off",
      "<rss version=\"2.0\"/>",
      "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><rss><channel><title>&e;&e;&e;</title></channel></rss>",
  };
  for (const char* xml : rows) {
    QString error;
    EXPECT_FALSE(Appcast::parse(QByteArray(xml), &error)) << xml;
    EXPECT_FALSE(error.isEmpty()) << xml;
  }
  // An empty channel is a feed without items, not an error.
  const auto empty = Appcast::parse("<rss><channel><title>t</title></channel></rss>");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->items.isEmpty());
}

QByteArray nested(const QByteArray& text, int depth) {
  return QByteArray("<b>").repeated(depth) + text + QByteArray("</b>").repeated(depth);
}

// A feed whose channel title holds its text `depth` elements deep, and its item's description as deep
// as the bound allows.
QByteArray nestedFeed(int depth) {
  const int inItem = qMin(depth, Appcast::kMaximumDepth - 4);  // below rss, channel, item, description
  return "<rss><channel><title>" + nested("deep", depth) + "</title><item><title>t</title><description>" +
         nested("notes", inItem) + "</description></item></channel></rss>";
}

// Text is read in a loop, not by recursion, and a feed nested deeper than the bound is refused with
// the reason, so that no feed can exhaust the stack.
TEST(AppcastTest, RefusesAFeedNestedDeeperThanTheBound) {
  // rss, channel and title stand above the nested elements.
  const int deepest = Appcast::kMaximumDepth - 3;
  struct Row {
    int depth;
    bool read;
  } rows[] = {{0, true}, {deepest, true}, {deepest + 1, false}, {100000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.depth);
    QString error;
    const auto feed = Appcast::parse(nestedFeed(row.depth), &error);
    if (row.read) {
      ASSERT_TRUE(feed) << error.toStdString();
      EXPECT_EQ(feed->title, QStringLiteral("deep"));
      ASSERT_EQ(feed->items.size(), 1);
      EXPECT_EQ(feed->items[0].itemDescription, QStringLiteral("notes"));
    } else {
      EXPECT_FALSE(feed);
      EXPECT_EQ(error, QStringLiteral("the feed is nested deeper than %1 elements").arg(Appcast::kMaximumDepth));
    }
  }
}

}  // namespace
}  // namespace quillet
