#include "platform/text/RTFD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"
#include "platform/foundation/FileName.h"
#include "platform/foundation/RegularFile.h"

namespace quillet::RTFD {
namespace {

constexpr const char* kTextFileName = "TXT.rtf";
// A note's text is typed by hand: kilobytes, rarely a few megabytes with pasted tables. 64 MiB of RTF
// is tens of millions of characters, far beyond what the editor can show, and held three times over
// (bytes, text, editor document); a file that large is not a note's text.
constexpr qint64 kMaxTextSize = qint64(64) << 20;
// Attachments are pictures, documents or recordings that the user dropped in, which may be large.
constexpr qint64 kMaxAttachmentSize = qint64(512) << 20;

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The bytes of a regular file in the folder open as `folder`, never through a link, pipe or device.
std::optional<QByteArray> readRegularFile(int folder, const QString& path, const QByteArray& name, qint64 cap,
                                          QString* description) {
  RegularFile::Read read = RegularFile::read(folder, path, name, cap);
  if (!read.bytes && description) *description = read.description;
  return std::move(read.bytes);
}

// Gives every attachment a plain name and, in a package open as `package`, its contents. Names come
// from the file and are never followed outside the package; a member that is there but cannot be read
// is told in `damage`, since a save would leave it out of the package.
void settleAttachments(AttributedString& text, int package, const QString& packagePath, QString* damage) {
  QHash<QString, QByteArray> loaded;
  QStringList problems;
  std::vector<AttributedString::Run> settled;
  text.forEachRun([&](TextRange range, const TextAttributes& attributes) {
    if (!attributes.attachment) return;
    Attachment attachment = *attributes.attachment;
    const QString name = attachment.fileName;
    if (!isPlainFileName(name)) {
      QLOG_ERROR("attachment name \"{}\" is not a plain file name; its contents are not read", name);
      attachment.fileName = safeAttachmentName(name);
      attachment.contents.clear();
    } else if (package < 0) {
      return;
    } else if (auto it = loaded.constFind(name); it != loaded.constEnd()) {
      attachment.contents = *it;
    } else {
      const QString memberPath = packagePath + QLatin1Char('/') + name;
      QString problem;
      const std::optional<QByteArray> bytes =
          readRegularFile(package, memberPath, QFile::encodeName(name), kMaxAttachmentSize, &problem);
      if (!bytes) {
        struct stat st {};
        if (::fstatat(package, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
          problems << problem;
        } else {
          problem = QStringLiteral("%1 is missing").arg(memberPath);
        }
        QLOG_ERROR("attachment \"{}\" not read: {}", name, problem);
      }
      attachment.contents = bytes.value_or(QByteArray());
      loaded.insert(name, attachment.contents);
    }
    TextAttributes changed = attributes;
    changed.attachment = attachment;
    settled.push_back({range, std::move(changed)});
  });
  for (const AttributedString::Run& run : settled) text.setAttributes(run.attributes, run.range);
  if (damage && !problems.isEmpty()) {
    if (!damage->isEmpty()) damage->append(QStringLiteral("; "));
    damage->append(problems.join(QStringLiteral("; ")));
  }
}

void fail(ReadError* error, ReadError kind, QString* description, const QString& why) {
  if (error) *error = kind;
  if (description) *description = why;
}

}  // namespace

QString safeAttachmentName(const QString& name) {
  QString last = name.section(QLatin1Char('/'), -1);
  QString clean;
  for (QChar c : last) {
    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) clean += c;
  }
  if (!isPlainFileName(clean) || clean == QLatin1String(kTextFileName)) return QStringLiteral("Attachment");
  return clean;
}

std::optional<AttributedString> read(const QString& path, ReadError* error, QString* description, QString* damage) {
  fail(error, ReadError::None, description, QString());
  if (damage) damage->clear();
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) {
      fail(error, ReadError::Missing, description, QStringLiteral("nothing at %1").arg(path));
    } else {
      fail(error, ReadError::Unreadable, description, QStringLiteral("cannot look at %1: %2").arg(path, systemError(err)));
    }
    return std::nullopt;
  }
  // A package is read through its folder's descriptor, so that neither its text nor an attachment
  // can be reached through a link, and the folder cannot be swapped for another half-way.
  int package = -1;
  if (S_ISDIR(st.st_mode)) {
    package = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (package < 0) {
      fail(error, ReadError::Unreadable, description, QStringLiteral("cannot open %1: %2").arg(path, systemError(errno)));
      return std::nullopt;
    }
  }
  const QString textPath = package >= 0 ? path + QLatin1Char('/') + QLatin1String(kTextFileName) : path;
  QString why;
  const std::optional<QByteArray> bytes =
      package >= 0 ? readRegularFile(package, textPath, kTextFileName, kMaxTextSize, &why)
                   : readRegularFile(AT_FDCWD, path, native, kMaxTextSize, &why);
  std::optional<AttributedString> text;
  if (!bytes) {
    fail(error, ReadError::Unreadable, description, why);
  } else if (!(text = RTFReader::read(*bytes, damage))) {
    fail(error, ReadError::NotRichText, description, QStringLiteral("%1 is not RTF").arg(textPath));
  } else {
    settleAttachments(*text, package, path, damage);
  }
  if (package >= 0) ::close(package);
  return text;
}

namespace {

// The RTF of `text` with each attachment under a plain name, unique among its attachments; `files`,
// when given, receives the attachments' contents under those names.
QByteArray rtfWithPlainNames(const AttributedString& text, std::map<QString, QByteArray>* files) {
  QHash<QString, QByteArray> taken;  // name -> contents, including attachments without contents
  std::vector<AttributedString::Run> renamed;
  text.forEachRun([&](TextRange range, const TextAttributes& attributes) {
    if (!attributes.attachment) return;
    Attachment attachment = *attributes.attachment;
    const QString base = safeAttachmentName(attachment.fileName);
    QString name = base;
    // Two different files cannot share a name; the same file may be shown more than once.
    for (int n = 2; taken.contains(name) && taken.value(name) != attachment.contents; ++n) {
      const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
      name = dot > 0 ? QStringLiteral("%1 %2%3").arg(base.left(dot)).arg(n).arg(base.mid(dot))
                     : QStringLiteral("%1 %2").arg(base).arg(n);
    }
    taken.insert(name, attachment.contents);
    if (files && !attachment.contents.isEmpty()) (*files)[name] = attachment.contents;
    if (name != attachment.fileName) {
      attachment.fileName = name;
      TextAttributes changed = attributes;
      changed.attachment = attachment;
      renamed.push_back({range, std::move(changed)});
    }
  });
  if (renamed.empty()) return RTFWriter::write(text);
  AttributedString copy = text;
  for (const AttributedString::Run& run : renamed) copy.setAttributes(run.attributes, run.range);
  return RTFWriter::write(copy);
}

}  // namespace

QByteArray singleFileRTF(const AttributedString& text) {
  text.forEachRun([](TextRange, const TextAttributes& attributes) {
    if (attributes.attachment && !attributes.attachment->contents.isEmpty()) {
      QLOG_INFO("a single RTF file cannot hold attachment \"{}\"; only its place is kept", attributes.attachment->fileName);
    }
  });
  return rtfWithPlainNames(text, nullptr);
}

bool write(const QString& path, const AttributedString& text, QString* error) {
  std::map<QString, QByteArray> files;
  const QByteArray rtf = rtfWithPlainNames(text, &files);
  files[QLatin1String(kTextFileName)] = rtf;
  return AtomicWrite::writePackage(path, files, error);
}

bool writeRTF(const QString& path, const AttributedString& text, QString* error) {
  return AtomicWrite::writeFile(path, singleFileRTF(text), error);
}

QString plainTextOfFile(const QString& path) {
  const std::optional<AttributedString> text = read(path);
  return text ? text->string() : QString();
}

}  // namespace quillet::RTFD
