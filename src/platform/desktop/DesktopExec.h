#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillet {

struct DesktopEntry;

// The command an application's Exec= line stands for, read by the desktop-entry rules: string
// escapes first, then words split at unquoted spaces, double quotes with their four escapes, and
// field codes expanded for a launch without files. Nothing here runs a shell, and a line these
// rules do not accept is refused rather than guessed at.
class DesktopExec {
 public:
  struct Command {
    QString program;  // absolute path of the program found
    QStringList arguments;
  };
  struct Parsed {
    std::optional<Command> command;
    QString error;  // why there is no command
  };

  // The words of `exec`, or an error. `name`, `icon` and `desktopFile` fill %c, %i and %k.
  static Parsed parse(const QString& exec, const QString& name = {}, const QString& icon = {},
                      const QString& desktopFile = {});
  // The entry's command with its program looked up: an absolute path must be an executable file,
  // a bare name is searched in PATH.
  static Parsed commandFor(const DesktopEntry& entry);
};

}  // namespace quillet
