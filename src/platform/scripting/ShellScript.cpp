#include "platform/scripting/ShellScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileName.h"

namespace quillet {
namespace {

// A syntax check reads and parses the text and nothing more; one that takes this long is stuck.
constexpr int kCheckLimitMs = 5000;

QString sizeLimitText() { return QStringLiteral("%1 MiB").arg(ShellScript::kMaxFileSize / (1024 * 1024)); }

}  // namespace

std::optional<ShellScript> ShellScript::fromFile(const QString& path, QString* error) {
  const auto fail = [&](const QString& why) -> std::optional<ShellScript> {
    if (error) *error = why;
    return std::nullopt;
  };
  const QFileInfo info(path);
  if (!info.exists()) return fail(QStringLiteral("the file no longer exists"));
  if (!info.isFile()) return fail(QStringLiteral("it is not a plain file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
  // One byte more than allowed tells an over-long file without reading all of it.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError) {
    return fail(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
  }
  if (bytes.size() > kMaxFileSize) return fail(QStringLiteral("it is larger than %1").arg(sizeLimitText()));
  // Text that does not decode would come back changed on the next save, so it is not shown at all.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder.decode(bytes);
  if (decoder.hasError() || bytes.contains('\0')) return fail(QStringLiteral("it is not UTF-8 text"));
  return ShellScript(std::move(text), path);
}

bool ShellScript::save(const QString& path, const QString& source, QString* error) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QFileInfo info(path);
  // A link to a script stays a link: its target is the file that is replaced.
  const QString target = info.isSymLink() ? info.symLinkTarget() : path;
  const QFileInfo targetInfo(target);
  if (!targetInfo.exists()) return fail(QStringLiteral("the file no longer exists, and it is not made again"));
  if (!targetInfo.isFile()) return fail(QStringLiteral("it is not a plain file"));
  // A file whose owner may not write it was made read-only on purpose, also for a user who could.
  if (!targetInfo.isWritable() || !(targetInfo.permissions() & QFileDevice::WriteOwner)) {
    return fail(QStringLiteral("the file is read-only"));
  }
  const QByteArray bytes = source.toUtf8();
  if (bytes.size() > kMaxFileSize) return fail(QStringLiteral("the text is larger than %1").arg(sizeLimitText()));
  const QFileDevice::Permissions permissions = targetInfo.permissions();
  QString writeError;
  if (!AtomicWrite::writeFile(target, bytes, &writeError)) return fail(writeError);
  // The new file takes the old one's mode, so a script made executable stays so.
  QFile::setPermissions(target, permissions);
  return true;
}

std::unique_ptr<ScriptCopy> ShellScript::temporaryCopy(const QString& source, const QString& name, QString* error) {
  auto copy = std::make_unique<ScriptCopy>();
  if (!copy->folder.isValid()) {
    if (error) *error = QStringLiteral("no temporary folder (%1)").arg(copy->folder.errorString());
    return nullptr;
  }
  copy->path = QDir(copy->folder.path()).filePath(isPlainFileName(name) ? name : QStringLiteral("script.sh"));
  QFile file(copy->path);
  if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0 || !file.flush()) {
    if (error) *error = QStringLiteral("cannot write a temporary copy (%1)").arg(file.errorString());
    return nullptr;
  }
  return copy;
}

SyntaxCheck ShellScript::check(const QString& shell, const QString& source, const QString& name) {
  QString error;
  const auto copy = temporaryCopy(source, name, &error);
  if (!copy) return {false, 0, error};
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(shell, {QStringLiteral("-n"), copy->path});
  if (!process.waitForStarted()) return {false, 0, QStringLiteral("cannot run %1: %2").arg(shell, process.errorString())};
  if (!process.waitForFinished(kCheckLimitMs)) {
    process.kill();
    process.waitForFinished();
    return {false, 0, QStringLiteral("the syntax check by %1 did not finish").arg(shell)};
  }
  // The shell names the file first ("<path>: 3: …", or bash's "<path>: line 3: …").
  QString complaint = QString::fromUtf8(process.readAllStandardError()).replace(copy->path + QStringLiteral(": "), QString());
  const QString first = complaint.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {true, 0, first};
  static const QRegularExpression numbered(QStringLiteral("^(?:line\\s+)?(\\d+):\\s*(.*)$"));
  const QRegularExpressionMatch match = numbered.match(first);
  if (match.hasMatch()) return {false, match.captured(1).toInt(), match.captured(2)};
  if (!first.isEmpty()) return {false, 0, first};
  return {false, 0, QStringLiteral("%1 found an error but did not say which").arg(shell)};
}

}  // namespace quillet
