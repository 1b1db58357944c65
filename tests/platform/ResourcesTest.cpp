#include "platform/foundation/Resources.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(Resources, InstalledBesideTheExecutableElseTheSourceTree) {
  QTemporaryDir prefix;
  ASSERT_TRUE(QDir().mkpath(prefix.path() + QStringLiteral("/bin")));
  const QString sourceTree = QStringLiteral(QUILLET_SOURCE_RESOURCES);
  EXPECT_EQ(Resources::directoryForExecutableFolder(prefix.path() + QStringLiteral("/bin")), sourceTree);

  ASSERT_TRUE(QDir().mkpath(prefix.path() + QStringLiteral("/share/quillet")));
  EXPECT_EQ(Resources::directoryForExecutableFolder(prefix.path() + QStringLiteral("/bin")),
            prefix.path() + QStringLiteral("/share/quillet"));
  // The test program runs from the build tree.
  EXPECT_EQ(Resources::directory(), sourceTree);
}

TEST(Resources, ATestCanServeItsOwnFolder) {
  QTemporaryDir folder;
  QImage red(4, 2, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/images")));
  ASSERT_TRUE(red.save(folder.path() + QStringLiteral("/images/swatch.png")));
  test::writeFile(folder.path() + QStringLiteral("/images/broken.png"), "not an image");
  {
    Resources::ScopedDirectory scope(folder.path());
    EXPECT_EQ(Resources::path(QStringLiteral("x.plist")), folder.path() + QStringLiteral("/x.plist"));
    const auto image = Resources::imageNamed(QStringLiteral("swatch"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4, 2));
    EXPECT_FALSE(Resources::imageNamed(QStringLiteral("broken")));
    EXPECT_FALSE(Resources::imageNamed(QStringLiteral("missing")));
    EXPECT_FALSE(Resources::imageNamed(QString()));
  }
  EXPECT_EQ(Resources::directory(), QStringLiteral(QUILLET_SOURCE_RESOURCES));
}

}  // namespace
}  // namespace quillet
