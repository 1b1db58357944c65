/*
 * Checks how Resources chooses its folder and how it finds, decodes and caches the images and
 * icons in it. The folder follows from where the executable lies, unless a ScopedDirectory is
 * alive and points lookups elsewhere. Images are asked for by bare name and come from PNG files in
 * the images subfolder; a cached one gives way when its file changes or disappears.
 */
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

  // The same bin folder is asked about again once share/quillet exists beside it, so the answer
  // must come from the disk at each call and not from the first result.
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
  // This file exists but cannot be decoded, a different failure from the missing name below; both
  // must end in no image.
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
  // The scope ended with the block above, so the usual folder must be back.
  EXPECT_EQ(Resources::directory(), QStringLiteral(QUILLET_SOURCE_RESOURCES));
}

// Asked for on every context change: decoded once, and again only once its file changed.
TEST(Resources, AnImageIsDecodedOnceAndAgainOnlyWhenItsFileChanges) {
  QTemporaryDir folder;
  const QString file = folder.path() + QStringLiteral("/images/arrow.png");
  ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/images")));
  // Modification times are set by hand, 60 and then 30 seconds ago. Two saves in quick succession
  // could otherwise get the same time where the file system's clock is coarse, and the second
  // would look like no change.
  const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
  const auto save = [&](Qt::GlobalColor color, QSize size, int secondsLater) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    // A failed ASSERT leaves only this lambda; the test itself goes on.
    ASSERT_TRUE(image.save(file));
    test::setModified(file, past.addSecs(secondsLater));
  };
  save(Qt::red, QSize(4, 2), 0);
  Resources::ScopedDirectory scope(folder.path());
  const auto first = Resources::imageNamed(QStringLiteral("arrow"));
  ASSERT_TRUE(first);
  // Copies of a QImage that share their pixels have the same cache key, while a second decoding
  // would produce a new one.
  EXPECT_EQ(Resources::imageNamed(QStringLiteral("arrow"))->cacheKey(), first->cacheKey()) << "not decoded again";
  const QIcon icon = Resources::iconNamed(QStringLiteral("arrow"));
  EXPECT_EQ(Resources::iconNamed(QStringLiteral("arrow")).cacheKey(), icon.cacheKey()) << "one icon, one drawing";

  save(Qt::blue, QSize(6, 3), 30);
  const auto changed = Resources::imageNamed(QStringLiteral("arrow"));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->size(), QSize(6, 3));
  EXPECT_EQ(changed->pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_NE(Resources::iconNamed(QStringLiteral("arrow")).cacheKey(), icon.cacheKey());

  // With the file gone the cached copy must not be served: the image comes back as no value, the
  // icon as a null QIcon.
  QFile::remove(file);
  EXPECT_FALSE(Resources::imageNamed(QStringLiteral("arrow")));
  EXPECT_TRUE(Resources::iconNamed(QStringLiteral("arrow")).isNull());
}

}  // namespace
}  // namespace quillet
