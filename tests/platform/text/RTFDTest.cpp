/*
 * Tests rich text notes stored either as a package, a folder with TXT.rtf and its attachments, or
 * as a single RTF file under the same .rtfd name. Round trips write a text in one form, read it
 * back and then switch to the other form at the same path. The remaining tests build awkward notes
 * on disk, with pipes, links, oversized files and names that climb out of the folder, and check
 * that reading reports them and that saving stays inside the package. They rely on POSIX calls and
 * on /dev/zero.
 */
#include "platform/text/RTFD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/RTFWriter.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// An attachment lives in the attributes of a single placeholder character, so it adds exactly 1 to
// the length of the text, whatever its contents.
AttributedString withAttachment(const QString& before, const Attachment& attachment, const QString& after = {}) {
  TextAttributes a;
  a.attachment = attachment;
  AttributedString s(before);
  s.append(AttributedString(QString(AttributedString::kAttachmentCharacter), a));
  s.append(AttributedString(after));
  return s;
}

// Hidden files are listed too, so a temporary file left behind by a write would show up in the
// comparisons. Folders are not listed.
QStringList members(const QString& package) { return QDir(package).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

TEST(RTFD, ReadsAPackageWithItsAttachments) {
  const std::optional<AttributedString> s = RTFD::read(test::fixturePath("rtf/attachment.rtfd"));
  ASSERT_TRUE(s.has_value());
  // "see " fills offsets 0 to 3, which puts the attachment's character at 4.
  const TextAttributes& a = s->attributesAt(4);
  ASSERT_TRUE(a.attachment.has_value());
  EXPECT_EQ(a.attachment->fileName, "Pasted Graphic.png");
  // The length is spelled out because the contents include a NUL byte, where a plain literal would
  // be cut to 7 bytes.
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
  // writeRTF leaves a single file at the path, so the later write has to replace a file with a
  // folder of the same name.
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
  // The text inside the package is exactly what RTFWriter produces when no attachment name needs
  // changing.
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
  // The names resolve in order. "../../escape.png" loses its folders; the next "escape.png" has
  // other contents and becomes "escape 2.png"; the third has the same name and contents as the
  // first and shares its file. "TXT.rtf" would overwrite the package's own text, so it becomes
  // "Attachment", and the nameless one after it "Attachment 2".
  AttributedString text = withAttachment("", Attachment{"../../escape.png", "one", 0, 0});
  text.append(withAttachment("", Attachment{"escape.png", "two", 0, 0}));
  text.append(withAttachment("", Attachment{"escape.png", "one", 0, 0}));  // the same file again
  text.append(withAttachment("", Attachment{"TXT.rtf", "three", 0, 0}));
  text.append(withAttachment("", Attachment{"", "four", 0, 0}));
  text.append(withAttachment("", Attachment{"missing.png", "", 0, 0}));  // contents never read
  ASSERT_TRUE(RTFD::write(path, text));
  // "missing.png" has no contents and gets no file, though its name is still in the text read back
  // below.
  EXPECT_EQ(members(path), (QStringList{"Attachment", "Attachment 2", "TXT.rtf", "escape 2.png", "escape.png"}));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.png")));
  EXPECT_EQ(test::readFile(path + "/escape.png"), "one");
  EXPECT_EQ(test::readFile(path + "/escape 2.png"), "two");
  const std::optional<AttributedString> back = RTFD::read(path);
  ASSERT_TRUE(back.has_value());
  QStringList names;
  // Each character of this text is an attachment, as nothing was put between them; otherwise the
  // unchecked access would be undefined.
  for (int i = 0; i < back->length(); ++i) names << back->attributesAt(i).attachment->fileName;
  EXPECT_EQ(names, (QStringList{"escape.png", "escape 2.png", "escape.png", "Attachment", "Attachment 2", "missing.png"}));
}

// Valid RTF, so when a note holding it is refused, the reason is the kind or size of the file and
// not its text.
const QByteArray kRTF = "{\\rtf1 {\\fonttbl\\f0 Helvetica;}\\f0 the secret text}";

// An ASSERT in a helper returns from the helper only; the failure is recorded but the calling test
// goes on.
void makeFifo(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString(); }
void makeLink(const QString& target, const QString& path) { ASSERT_TRUE(QFile::link(target, path)) << path.toStdString(); }
// A file of `size` bytes that takes no room on disk.
void makeSparse(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file begins with readable RTF, and resize then extends it with a hole, which leaves its
  // size as the only ground for refusal.
  file.write(kRTF);
  ASSERT_TRUE(file.resize(size));
}

// Only regular files are read, never through a link and never without bound; anything else is a
// note that cannot be read, which the caller shows read-only. Nothing here may block or fill memory.
TEST(RTFD, ReadsOnlyRegularFilesWithinBounds) {
  QTemporaryDir dir;
  const QString outside = dir.filePath("outside.rtf");
  test::writeFile(outside, kRTF);
  test::writeFile(dir.filePath("Real.rtfd/TXT.rtf"), kRTF);
  // `make` builds the bad note at the path it is given, and `because` is a fragment the error
  // description must contain.
  struct Case {
    const char* name;
    std::function<void(const QString& note)> make;
    const char* because;
  };
  // The oversized files are 67108865 bytes, one byte past 64 MiB. The pipes have no writer, so an
  // ordinary blocking open for reading would hang the test instead of failing it.
  const Case cases[] = {
      {"package with a pipe as its text", [](const QString& note) { QDir().mkpath(note); makeFifo(note + "/TXT.rtf"); }, "named pipe"},
      {"package with its text linked to /dev/zero", [](const QString& note) { QDir().mkpath(note); makeLink("/dev/zero", note + "/TXT.rtf"); }, "symbolic link"},
      {"package with its text linked outside", [&](const QString& note) { QDir().mkpath(note); makeLink(outside, note + "/TXT.rtf"); }, "symbolic link"},
      {"package with a folder as its text", [](const QString& note) { QDir().mkpath(note + "/TXT.rtf"); }, "folder"},
      {"package with too large a text", [](const QString& note) { QDir().mkpath(note); makeSparse(note + "/TXT.rtf", (qint64(64) << 20) + 1); }, "too large"},
      {"package that is a link", [&](const QString& note) { makeLink(dir.filePath("Real.rtfd"), note); }, "symbolic link"},
      {"single file that is a pipe", [](const QString& note) { makeFifo(note); }, "named pipe"},
      {"single file linked to /dev/zero", [](const QString& note) { makeLink("/dev/zero", note); }, "symbolic link"},
      {"single file linked outside", [&](const QString& note) { makeLink(outside, note); }, "symbolic link"},
      {"single file too large", [](const QString& note) { makeSparse(note, (qint64(64) << 20) + 1); }, "too large"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a path of its own, "Note 1.rtfd" and so on, so that no leftover from one case
    // affects the next.
    const QString note = dir.filePath(QStringLiteral("Note %1.rtfd").arg(++n));
    c.make(note);
    RTFD::ReadError error = RTFD::ReadError::None;
    QString description;
    EXPECT_FALSE(RTFD::read(note, &error, &description).has_value());
    EXPECT_EQ(error, RTFD::ReadError::Unreadable);
    EXPECT_TRUE(description.contains(QLatin1String(c.because))) << description.toStdString();
  }
}

TEST(RTFD, NeverReadsOutsideThePackage) {
  QTemporaryDir dir;
  test::writeFile(dir.filePath("secret.txt"), "secret");
  const QString package = dir.filePath("Note.rtfd");
  // The first attachment names a file above the package, and the second names a member that is a
  // link to that same file. Each group with its \xac byte is read as one character, which gives
  // the length of 2 below.
  test::writeFile(package + "/TXT.rtf",
                  "{\\rtf1 {{\\NeXTGraphic ../secret.txt \\width1}\xac}{{\\NeXTGraphic link.txt \\width1}\xac}}");
  ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), package + "/link.txt"));
  QString damage;
  const std::optional<AttributedString> s = RTFD::read(package, nullptr, nullptr, &damage);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->length(), 2);
  EXPECT_EQ(s->attributesAt(0).attachment->fileName, "secret.txt");
  // With its folders removed the name points to a secret.txt inside the package, where there is
  // none, so the contents stay empty.
  EXPECT_TRUE(s->attributesAt(0).attachment->contents.isEmpty());
  EXPECT_EQ(s->attributesAt(1).attachment->fileName, "link.txt");
  EXPECT_TRUE(s->attributesAt(1).attachment->contents.isEmpty());
  // A member left out would be gone after the next save: the note is damaged, to be shown read-only.
  EXPECT_TRUE(damage.contains("link.txt")) << damage.toStdString();
  // A save writes only inside the package.
  ASSERT_TRUE(RTFD::write(package, *s));
  // Writing through link.txt would have changed this file, as the link still pointed to it when
  // the save began.
  EXPECT_EQ(test::readFile(dir.filePath("secret.txt")), "secret");
}

// An attachment that is there but is a pipe, a device or a link is not read, and the note says it is
// damaged; one that is simply missing loses nothing and is no damage.
TEST(RTFD, AnAttachmentThatCannotBeReadIsDamage) {
  QTemporaryDir dir;
  const QString package = dir.filePath("Note.rtfd");
  // Four attachments, one for each outcome: a pipe, a link to a device, a name with no file, and a
  // regular file. Only the last may yield contents, and one bad member must not stop the others
  // from being read.
  test::writeFile(package + "/TXT.rtf",
                  "{\\rtf1 {{\\NeXTGraphic pipe \\width1}\xac}{{\\NeXTGraphic zero \\width1}\xac}"
                  "{{\\NeXTGraphic gone.png \\width1}\xac}{{\\NeXTGraphic real.png \\width1}\xac}}");
  makeFifo(package + "/pipe");
  makeLink("/dev/zero", package + "/zero");
  test::writeFile(package + "/real.png", "PNG");
  QString damage;
  const std::optional<AttributedString> s = RTFD::read(package, nullptr, nullptr, &damage);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->length(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s->attributesAt(i).attachment->contents.isEmpty()) << i;
  EXPECT_EQ(s->attributesAt(3).attachment->contents, "PNG");
  EXPECT_TRUE(damage.contains("pipe") && damage.contains("zero")) << damage.toStdString();
  EXPECT_FALSE(damage.contains("gone.png")) << damage.toStdString();

  // A separate string and package, so that the damage found above cannot mix with this check of a
  // note whose only flaw is a missing file.
  QString none;
  test::writeFile(dir.filePath("Whole.rtfd/TXT.rtf"), "{\\rtf1 {{\\NeXTGraphic gone.png \\width1}\xac}}");
  ASSERT_TRUE(RTFD::read(dir.filePath("Whole.rtfd"), nullptr, nullptr, &none).has_value());
  EXPECT_TRUE(none.isEmpty()) << none.toStdString();
}

// A single RTF file names attachments it cannot hold; their names are made plain on reading and on
// writing, exactly as a package makes them, so no name climbs out of the note's folder later.
TEST(RTFD, ASingleFileGetsThePackagesPlainAttachmentNames) {
  QTemporaryDir dir;
  const QString single = dir.filePath("Single.rtfd");
  test::writeFile(single, "{\\rtf1 a{{\\NeXTGraphic ../../../etc/passwd \\width1}\xac}b}");
  const std::optional<AttributedString> read = RTFD::read(single);
  ASSERT_TRUE(read.has_value());
  // "a", the attachment and "b" make three characters, with the attachment at offset 1.
  ASSERT_EQ(read->length(), 3);
  EXPECT_EQ(read->attributesAt(1).attachment->fileName, "passwd");
  ASSERT_TRUE(RTFD::writeRTF(single, *read));
  EXPECT_FALSE(test::readFile(single).contains("..")) << test::readFile(single).toStdString();

  // Expected names: "../../../etc/passwd" becomes "passwd", the second "passwd" differs in
  // contents and becomes "passwd 2", and "TXT.rtf" becomes "Attachment" even in a single file,
  // where there is no member to clash with.
  AttributedString text = withAttachment("", Attachment{"../../../etc/passwd", "one", 0, 0});
  text.append(withAttachment("", Attachment{"passwd", "two", 0, 0}));
  text.append(withAttachment("", Attachment{"TXT.rtf", "", 0, 0}));
  const QString package = dir.filePath("Package.rtfd");
  ASSERT_TRUE(RTFD::writeRTF(single, text));
  ASSERT_TRUE(RTFD::write(package, text));
  EXPECT_EQ(test::readFile(single), RTFD::singleFileRTF(text));
  EXPECT_FALSE(test::readFile(single).contains("..")) << test::readFile(single).toStdString();
  // Works only on texts made up entirely of attachment characters, because it reads each one's
  // attachment without checking that it is there.
  const auto names = [](const AttributedString& s) {
    QStringList out;
    for (int i = 0; i < s.length(); ++i) out << s.attributesAt(i).attachment->fileName;
    return out;
  };
  EXPECT_EQ(names(*RTFD::read(single)), (QStringList{"passwd", "passwd 2", "Attachment"}));
  // Both forms have to agree, so that moving a note from one to the other does not rename its
  // attachments.
  EXPECT_EQ(names(*RTFD::read(single)), names(*RTFD::read(package)));
}

TEST(RTFD, ReportsWhyThereIsNoText) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Empty.rtfd");
  test::writeFile(dir.filePath("Plain.rtfd"), "not rich text");
  // A folder without a TXT.rtf counts as unreadable, not missing, because something does exist at
  // the path. A readable file whose contents are not RTF has an error of its own.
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
    // A null QString compares equal to an empty one, so this shows that no text came back but not
    // which of the two it was.
    EXPECT_EQ(RTFD::plainTextOfFile(dir.filePath(c.name)), QString()) << c.name;
  }
}

}  // namespace
}  // namespace quillet
