#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace quillet {

// What a syntax check of a script found.
struct SyntaxCheck {
  bool ok = true;
  int line = 0;     // the line the shell complained about, counted from 1; 0 when it named none
  QString message;  // the shell's complaint, without the file name it put in front
};

// A copy of a script's text in a private temporary folder, gone with the object.
struct ScriptCopy {
  QTemporaryDir folder;
  QString path;
};

// The text of a POSIX shell script, as the script editor holds it, and the file it came from.
// Scripts are UTF-8 text files of a bounded size: anything else is refused on the way in and on
// the way out, with a reason a person can read.
class ShellScript {
 public:
  static constexpr qint64 kMaxFileSize = 1024 * 1024;

  explicit ShellScript(QString source, QString path = QString()) : source_(std::move(source)), path_(std::move(path)) {}

  // The script in the file; no value, and `error` says why, when it is missing, unreadable,
  // over-long or not text.
  static std::optional<ShellScript> fromFile(const QString& path, QString* error);

  const QString& source() const { return source_; }
  // The file it was read from or saved to; empty for a script that has none.
  const QString& path() const { return path_; }

  // Replaces the existing file at `path` with `source`, UTF-8, all or nothing. A file that is
  // gone is not made again and a read-only one is not replaced; `error` says why.
  static bool save(const QString& path, const QString& source, QString* error);

  // `shell -n` on the text (the shell reads it but runs nothing). Waits for the shell, which
  // takes milliseconds for a script of the size allowed.
  static SyntaxCheck check(const QString& shell, const QString& source, const QString& name);

  // The text in a file of its own named `name` (a plain file name), for a shell to read.
  static std::unique_ptr<ScriptCopy> temporaryCopy(const QString& source, const QString& name, QString* error);

  friend bool operator==(const ShellScript&, const ShellScript&) = default;

 private:
  QString source_;
  QString path_;
};

}  // namespace quillet
