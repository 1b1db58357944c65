#include "platform/foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPoint>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// The explicit length 2 keeps both data bytes: read as a C string, the array would end at its
// leading zero byte and come out empty.
const QVariantMap kEveryKind{
    {"bool", true},
    {"integer", qlonglong(42)},
    {"negative", qlonglong(-5)},
    {"real", 14.0},
    {"string", QStringLiteral("Zereredore \u2014 \u00e9")},
    {"data", QByteArray("\x00\xff", 2)},
    // whole seconds: XML lists keep no fraction
    {"date", QDateTime(QDate(2020, 2, 29), QTime(12, 30, 15), QTimeZone::utc())},
    {"array", QVariantList{QStringLiteral("a"), qlonglong(1)}},
    {"dictionary", QVariantMap{{"nested", QVariantMap{{"deep", false}}}}},
};

TEST(PropertyList, EveryKindRoundTripsInBinaryAndXml) {
  for (const bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "xml" : "binary");
    const auto bytes = PropertyList::serialize(kEveryKind, xml);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->startsWith("bplist00"), !xml);
    const auto back = PropertyList::parse(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMap(), kEveryKind);
  }
}

// As another program writes it by hand.
TEST(PropertyList, ReadsAHandWrittenXmlList) {
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Attached</key><false/>
  <key>DefaultFontSize</key><real>12.5</real>
  <key>PrefferedModes</key><dict><key>org.gnome.gedit</key><string>App</string></dict>
  <key>Stamp</key><date>2001-01-01T00:01:00Z</date>
  <key>Blob</key><data>AAEC</data>
</dict>
</plist>
)";
  const auto value = PropertyList::parse(xml);
  ASSERT_TRUE(value);
  const QVariantMap map = value->toMap();
  EXPECT_EQ(map.value("Attached"), false);
  EXPECT_EQ(map.value("DefaultFontSize"), 12.5);
  EXPECT_EQ(map.value("PrefferedModes").toMap().value("org.gnome.gedit"), QStringLiteral("App"));
  // The stamp lies one minute after the start of 2001 in UTC, hence the 60 added to that moment's
  // Unix time.
  EXPECT_EQ(map.value("Stamp").toDateTime().toSecsSinceEpoch(), 978307200 + 60);
  EXPECT_EQ(map.value("Blob").toByteArray(), QByteArray("\x00\x01\x02", 3));
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList) {
  // Its first 40 bytes still carry the binary signature but lack the end of the list, so a good
  // beginning alone must not be accepted.
  const auto valid = *PropertyList::serialize(kEveryKind);
  for (const QByteArray& bytes : {QByteArray(), QByteArray("garbage"), QByteArray("bplist00"), valid.left(40),
                                  QByteArray("<plist><dict><key>a</key></plist>")}) {
    SCOPED_TRACE(bytes.toStdString());
    EXPECT_FALSE(PropertyList::parse(bytes));
  }
  // A QVariant can carry a QPoint, but a property list has no kind for it; one such value makes
  // the whole serialization fail.
  EXPECT_FALSE(PropertyList::serialize(QVariantMap{{"point", QVariant::fromValue(QPoint(1, 1))}}));
}

// Only a regular file is read: a pipe would hold the reader for good, a device never end, a link lead
// anywhere. Each is refused at once, and told apart from a file that is unreadable or damaged.
TEST(PropertyList, ReadsRegularFilesOnly) {
  QTemporaryDir dir;
  const QString sound = dir.filePath("sound.plist");
  ASSERT_TRUE(PropertyList::writeDictionary(sound, {{"a", 1}}));
  test::PlantedFifo fifo(dir.filePath("fifo.plist"));
  ASSERT_TRUE(fifo.isPlanted());
  QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.plist"));
  QFile::link(sound, dir.filePath("link.plist"));
  QDir(dir.path()).mkdir("folder.plist");
  test::writeFile(dir.filePath("damaged.plist"), "not a list");
  test::writeFile(dir.filePath("locked.plist"), *PropertyList::serialize(QVariantMap{{"a", 1}}));
  QFile::setPermissions(dir.filePath("locked.plist"), QFileDevice::Permissions());
  QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7711));
  using P = PropertyList::ReadProblem;
  const struct {
    const char* name;
    P problem;
    const char* says;
  } rows[] = {
      {"sound.plist", P::None, ""},
      {"missing.plist", P::Missing, "no file"},
      {"fifo.plist", P::Refused, "a named pipe"},
      {"zero.plist", P::Refused, "symbolic link"},
      {"link.plist", P::Refused, "symbolic link"},
      {"folder.plist", P::Refused, "a folder"},
      {"damaged.plist", P::Damaged, "not a property-list dictionary"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QString error;
    P problem = P::Damaged;
    const auto dictionary = PropertyList::readDictionary(dir.filePath(row.name), &error, &problem);
    EXPECT_EQ(problem, row.problem);
    EXPECT_EQ(dictionary.has_value(), row.problem == P::None);
    EXPECT_TRUE(error.contains(QString::fromUtf8(row.says))) << error.toStdString();
  }
  test::AsOrdinaryUser nobody;
  if (QFile file(dir.filePath("locked.plist")); file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "every file can be read here";
  QString error;
  P problem = P::None;
  EXPECT_FALSE(PropertyList::readDictionary(dir.filePath("locked.plist"), &error, &problem));
  EXPECT_EQ(problem, P::Unreadable);
  EXPECT_TRUE(error.contains(QStringLiteral("cannot open"))) << error.toStdString();
}

}  // namespace
}  // namespace quillet
