/*
 * Checks the resource files the shell draws on: the status images, the scalable application icon
 * and the desktop entry, each found through Resources. The tests share no state and use whatever
 * folder Resources resolves to, so a missing or renamed file fails here. The icon and the desktop
 * entry are both looked up by URLProvider::kBundleIdentifier, which ties their file names to that
 * constant.
 */
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "platform/foundation/Resources.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// The status item's icons: normal, the context has a note, the context has to-dos.
TEST(ShellResourcesTest, TheThreeStatusIconsLoadAndDiffer) {
  const char* names[] = {"statusBarIcon", "statusBarHasNotesIcon", "statusBarIconHasTodos"};
  std::vector<QImage> images;
  for (const char* name : names) {
    const std::optional<QImage> image = Resources::imageNamed(QLatin1String(name));
    // This has to be an assertion that stops the test, since the lines below dereference the
    // optional.
    ASSERT_TRUE(image && !image->isNull()) << name;
    EXPECT_EQ(image->size(), QSize(22, 22)) << name;
    // QImage comparison also looks at the pixel format, so one common format makes the
    // inequalities below speak about the pictures and not about how each file was stored.
    images.push_back(image->convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_NE(images[0], images[1]);
  EXPECT_NE(images[0], images[2]);
  EXPECT_NE(images[1], images[2]);
}

TEST(ShellResourcesTest, TheApplicationIconRendersAtAnySize) {
  const QString file = Resources::path(QStringLiteral("icons/") + QLatin1String(URLProvider::kBundleIdentifier) +
                                       QStringLiteral(".svg"));
  for (int side : {16, 48, 128, 256}) {
    QImageReader reader(file);
    // The size is set before read() so that the SVG is drawn at that size; afterwards it would
    // have no effect on the image.
    reader.setScaledSize(QSize(side, side));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << side << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(side, side));
  }
  EXPECT_FALSE(QIcon(file).pixmap(64).isNull());
}

TEST(ShellResourcesTest, TheDesktopFileNamesTheProgramAndItsIcon) {
  const QString id = QLatin1String(URLProvider::kBundleIdentifier);
  const QString file = Resources::path(id + QStringLiteral(".desktop"));
  ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

  QSettings entry(file, QSettings::IniFormat);
  entry.beginGroup(QStringLiteral("Desktop Entry"));
  EXPECT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
  EXPECT_EQ(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Quillet"));
  EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("quillet"));
  const QString icon = entry.value(QStringLiteral("Icon")).toString();
  EXPECT_EQ(icon, id);
  EXPECT_TRUE(QFileInfo(Resources::path(QStringLiteral("icons/") + icon + QStringLiteral(".svg"))).isFile());

  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // The skip comes after the field checks, so those still count on a machine without the
  // validator.
  if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
  QProcess validate;
  validate.start(validator, {file});
  // A validator that fails to start also returns false here, so the exit code below is read only
  // after a finished run.
  ASSERT_TRUE(validate.waitForFinished(30000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString()
                                    << validate.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quillet
