#include "platform/text/RTFD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>

#include "platform/foundation/AtomicWrite.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"
#include "platform/foundation/FileName.h"

namespace quillet::RTFD {
namespace {

constexpr const char* kTextFileName = "TXT.rtf";
// A note's text or one attachment larger than this is not read into memory.
constexpr qint64 kMaxFileSize = qint64(512) << 20;

std::optional<QByteArray> readWhole(const QString& path, QString* description) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (description) *description = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  if (file.size() > kMaxFileSize) {
    if (description) *description = QStringLiteral("%1 is too large (%2 bytes)").arg(path).arg(file.size());
    return std::nullopt;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (description) *description = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  return bytes;
}

// Fills in the attachments' contents from the package folder, never leaving it.
void loadAttachments(AttributedString& text, const QString& package) {
  const QString root = QFileInfo(package).canonicalFilePath();
  QHash<QString, QByteArray> loaded;
  std::vector<AttributedString::Run> filled;
  text.forEachRun([&](TextRange range, const TextAttributes& attributes) {
    if (!attributes.attachment) return;
    Attachment attachment = *attributes.attachment;
    const QString name = attachment.fileName;
    if (!isPlainFileName(name)) {
      QLOG_ERROR("attachment name \"{}\" in {} is not a plain file name; its contents are not read", name, package);
      attachment.fileName = safeAttachmentName(name);
    } else if (auto it = loaded.constFind(name); it != loaded.constEnd()) {
      attachment.contents = *it;
    } else {
      const QFileInfo member(package + QLatin1Char('/') + name);
      QString problem;
      std::optional<QByteArray> bytes;
      if (member.isSymLink() || (member.exists() && member.canonicalPath() != root)) {
        problem = QStringLiteral("it is a link");
      } else if (member.isFile()) {
        bytes = readWhole(member.filePath(), &problem);
      } else {
        problem = QStringLiteral("it is missing");
      }
      if (!bytes) QLOG_ERROR("attachment \"{}\" of {} not read: {}", name, package, problem);
      attachment.contents = bytes.value_or(QByteArray());
      loaded.insert(name, attachment.contents);
    }
    TextAttributes changed = attributes;
    changed.attachment = attachment;
    filled.push_back({range, std::move(changed)});
  });
  for (const AttributedString::Run& run : filled) text.setAttributes(run.attributes, run.range);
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
  const QFileInfo info(path);
  if (!info.exists()) {
    fail(error, ReadError::Missing, description, QStringLiteral("nothing at %1").arg(path));
    return std::nullopt;
  }
  const bool package = info.isDir();
  const QString textPath = package ? path + QLatin1Char('/') + QLatin1String(kTextFileName) : path;
  QString why;
  const std::optional<QByteArray> bytes = readWhole(textPath, &why);
  if (!bytes) {
    fail(error, ReadError::Unreadable, description, why);
    return std::nullopt;
  }
  std::optional<AttributedString> text = RTFReader::read(*bytes, damage);
  if (!text) {
    fail(error, ReadError::NotRichText, description, QStringLiteral("%1 is not RTF").arg(textPath));
    return std::nullopt;
  }
  if (package) loadAttachments(*text, path);
  return text;
}

bool write(const QString& path, const AttributedString& text, QString* error) {
  std::map<QString, QByteArray> files;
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
    if (!attachment.contents.isEmpty()) files[name] = attachment.contents;
    if (name != attachment.fileName) {
      attachment.fileName = name;
      TextAttributes changed = attributes;
      changed.attachment = attachment;
      renamed.push_back({range, std::move(changed)});
    }
  });
  if (renamed.empty()) {
    files[QLatin1String(kTextFileName)] = RTFWriter::write(text);
  } else {
    AttributedString copy = text;
    for (const AttributedString::Run& run : renamed) copy.setAttributes(run.attributes, run.range);
    files[QLatin1String(kTextFileName)] = RTFWriter::write(copy);
  }
  return AtomicWrite::writePackage(path, files, error);
}

bool writeRTF(const QString& path, const AttributedString& text, QString* error) {
  text.forEachRun([](TextRange, const TextAttributes& attributes) {
    if (attributes.attachment && !attributes.attachment->contents.isEmpty()) {
      QLOG_INFO("a single RTF file cannot hold attachment \"{}\"; only its place is kept", attributes.attachment->fileName);
    }
  });
  return AtomicWrite::writeFile(path, RTFWriter::write(text), error);
}

QString plainTextOfFile(const QString& path) {
  const std::optional<AttributedString> text = read(path);
  return text ? text->string() : QString();
}

}  // namespace quillet::RTFD
