#include "finder_extension/GroupDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// The file manager asks on its own thread: a pipe, device or link in the defaults file's place is
// refused at once and said why, never read.
TEST(GroupDefaultsTest, OnlyARegularFileIsRead) {
  QTemporaryDir dir;
  const QString sound = dir.filePath("sound.plist");
  ASSERT_TRUE(PropertyList::writeDictionary(sound, {{"key", QByteArray("value")}}));
  test::PlantedFifo fifo(dir.filePath("fifo.plist"));
  ASSERT_TRUE(fifo.isPlanted());
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.plist")));
  ASSERT_TRUE(QFile::link(sound, dir.filePath("link.plist")));
  const struct {
    const char* name;
    const char* problem;  // empty: the value is read
  } rows[] = {
      {"sound.plist", ""},
      {"fifo.plist", "not a regular file"},
      {"zero.plist", "symbolic link"},
      {"link.plist", "symbolic link"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string problem;
    const auto value = GroupDefaults(QFile::encodeName(dir.filePath(row.name)).toStdString()).dataForKey("key", &problem);
    if (*row.problem == '\0') {
      EXPECT_EQ(value, std::optional<std::string>("value"));
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_FALSE(value);
      EXPECT_NE(problem.find(row.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace quillet
