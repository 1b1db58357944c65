#include "platform/text/RTFD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/text/RTFWriter.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

AttributedString withAttachment(const QString& before, const Attachment& attachment, const QString& after = {}) {
  TextAttributes a;
  a.attachment = attachment;
  AttributedString s(before);
  s.append(AttributedString(QString(AttributedString::kAttachmentCharacter), a));
  s.append(AttributedString(after));
  return s;
}

QStringList members(const QString& package) { return QDir(package).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

TEST(RTFD, ReadsAPackageWithItsAttachments) {
  const std::optional<AttributedString> s = RTFD::read(test::fixturePath("rtf/attachment.rtfd"));
  ASSERT_TRUE(s.has_value());
  const TextAttributes& a = s->attributesAt(4);
  ASSERT_TRUE(a.attachment.has_value());
  EXPECT_EQ(a.attachment->fileName, "Pasted Graphic.png");
  EXPECT_EQ(a.attachment->contents, QByteArray("PNGDATA\0\x01", 9));
  EXPECT_EQ(RTFD::plainTextOfFile(test::fixturePath("rtf/attachment.rtfd")),
            QString("see ") + AttributedString::kAttachmentCharacter + " here\n");
}

TEST(RTFD, ReadsAPlainRTFFileUnderAPackageName) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Note.rtfd");
  test::writeFile(path, test::readFile(test::fixturePath("rtf/cocoa.rtf")));
  ASSERT_TRUE(QFileInfo(path).isFile());
  const std::optional<AttributedString> s = RTFD::read(path);
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(s->string().startsWith("plain \nbold again"));
}

TEST(RTFD, WritesAPackageThatReadsBackWholeAndReplacesAFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Note.rtfd");
  AttributedString first("first version");
  ASSERT_TRUE(RTFD::writeRTF(path, first));
  ASSERT_TRUE(QFileInfo(path).isFile());
  EXPECT_EQ(RTFD::read(path), first);

  TextAttributes bold;
  bold.font = Font::withFamily("Helvetica", 12, true);
  AttributedString text = withAttachment("look: ", Attachment{"image.png", "PNG bytes", 20, 40}, " there");
  text.addAttributes(bold, {0, 4});
  QString error;
  ASSERT_TRUE(RTFD::write(path, text, &error)) << error.toStdString();
  ASSERT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(members(path), (QStringList{"TXT.rtf", "image.png"}));
  EXPECT_EQ(test::readFile(path + "/TXT.rtf"), RTFWriter::write(text));
  EXPECT_EQ(RTFD::read(path), text);

  // And back to a single file, as a first save over an old package would do.
  ASSERT_TRUE(RTFD::writeRTF(path, first));
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_EQ(RTFD::read(path), first);
}

TEST(RTFD, MakesAttachmentNamesPlainAndUnique) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Note.rtfd");
  AttributedString text = withAttachment("", Attachment{"../../escape.png", "one", 0, 0});
  text.append(withAttachment("", Attachment{"escape.png", "two", 0, 0}));
  text.append(withAttachment("", Attachment{"escape.png", "one", 0, 0}));  // the same file again
  text.append(withAttachment("", Attachment{"TXT.rtf", "three", 0, 0}));
  text.append(withAttachment("", Attachment{"", "four", 0, 0}));
  text.append(withAttachment("", Attachment{"missing.png", "", 0, 0}));  // contents never read
  ASSERT_TRUE(RTFD::write(path, text));
  EXPECT_EQ(members(path), (QStringList{"Attachment", "Attachment 2", "TXT.rtf", "escape 2.png", "escape.png"}));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.png")));
  EXPECT_EQ(test::readFile(path + "/escape.png"), "one");
  EXPECT_EQ(test::readFile(path + "/escape 2.png"), "two");
  const std::optional<AttributedString> back = RTFD::read(path);
  ASSERT_TRUE(back.has_value());
  QStringList names;
  for (int i = 0; i < back->length(); ++i) names << back->attributesAt(i).attachment->fileName;
  EXPECT_EQ(names, (QStringList{"escape.png", "escape 2.png", "escape.png", "Attachment", "Attachment 2", "missing.png"}));
}

TEST(RTFD, NeverReadsOutsideThePackage) {
  QTemporaryDir dir;
  test::writeFile(dir.filePath("secret.txt"), "secret");
  const QString package = dir.filePath("Note.rtfd");
  test::writeFile(package + "/TXT.rtf",
                  "{\\rtf1 {{\\NeXTGraphic ../secret.txt \\width1}\xac}{{\\NeXTGraphic link.txt \\width1}\xac}}");
  ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), package + "/link.txt"));
  const std::optional<AttributedString> s = RTFD::read(package);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->length(), 2);
  EXPECT_EQ(s->attributesAt(0).attachment->fileName, "secret.txt");
  EXPECT_TRUE(s->attributesAt(0).attachment->contents.isEmpty());
  EXPECT_EQ(s->attributesAt(1).attachment->fileName, "link.txt");
  EXPECT_TRUE(s->attributesAt(1).attachment->contents.isEmpty());
  // A save writes only inside the package.
  ASSERT_TRUE(RTFD::write(package, *s));
  EXPECT_EQ(test::readFile(dir.filePath("secret.txt")), "secret");
}

TEST(RTFD, ReportsWhyThereIsNoText) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Empty.rtfd");
  test::writeFile(dir.filePath("Plain.rtfd"), "not rich text");
  struct Case {
    const char* name;
    RTFD::ReadError error;
  };
  const Case cases[] = {
      {"Missing.rtfd", RTFD::ReadError::Missing},
      {"Empty.rtfd", RTFD::ReadError::Unreadable},
      {"Plain.rtfd", RTFD::ReadError::NotRichText},
  };
  for (const Case& c : cases) {
    RTFD::ReadError error = RTFD::ReadError::None;
    QString description;
    EXPECT_FALSE(RTFD::read(dir.filePath(c.name), &error, &description).has_value()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_FALSE(description.isEmpty()) << c.name;
    EXPECT_EQ(RTFD::plainTextOfFile(dir.filePath(c.name)), QString()) << c.name;
  }
}

}  // namespace
}  // namespace quillet
