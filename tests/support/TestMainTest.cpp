// The test main gives every test folders of its own, also when a test program runs all its tests in
// one process (as it does when started by hand).
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet::test {
namespace {

QStringList privateFolders() {
  QStringList folders{homeDir(), configDir(), dataDir()};
  for (const char* name : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) folders << qEnvironmentVariable(name);
  return folders;
}

// Each of these finds its folders empty and leaves something behind for the next one.
void expectEmptyFoldersAndLeaveAFile() {
  for (const QString& folder : privateFolders()) {
    SCOPED_TRACE(folder.toStdString());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    writeFile(folder + QStringLiteral("/left-behind"), "x");
  }
}

TEST(TestMain, AFirstTestFindsItsFoldersEmpty) { expectEmptyFoldersAndLeaveAFile(); }
TEST(TestMain, ALaterTestFindsItsFoldersEmptyToo) { expectEmptyFoldersAndLeaveAFile(); }

}  // namespace
}  // namespace quillet::test
