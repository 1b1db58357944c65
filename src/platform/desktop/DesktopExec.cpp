#include "platform/desktop/DesktopExec.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/desktop/ApplicationRegistry.h"

namespace quillet {
namespace {

// The escapes every string value of a desktop file may hold.
std::optional<QString> unescapeString(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (i + 1 == value.size()) return std::nullopt;
    const QChar e = value.at(++i);
    switch (e.unicode()) {
      case 's': out += QLatin1Char(' '); break;
      case 'n': out += QLatin1Char('\n'); break;
      case 't': out += QLatin1Char('\t'); break;
      case 'r': out += QLatin1Char('\r'); break;
      case '\\': out += QLatin1Char('\\'); break;
      // Left for the quoting rules below, which give these their meaning inside quotes.
      case '"': case '`': case '$': out += QLatin1Char('\\'); out += e; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// The space, the double quote and the percent sign are not listed because the parser handles them
// before it asks. Tab and newline are, so only a space separates words outside quotes.
bool isReserved(QChar c) {
  return QStringView(u"\t\n'\\><~|&;$*?#()`").contains(c);
}

}  // namespace

DesktopExec::Parsed DesktopExec::parse(const QString& exec, const QString& name, const QString& icon,
                                       const QString& desktopFile) {
  const auto fail = [](const QString& why) { return Parsed{std::nullopt, why}; };
  const auto text = unescapeString(exec);
  if (!text) return fail(QStringLiteral("the Exec line has an unknown escape"));
  QStringList words;
  QString word;
  bool inWord = false;
  bool hadFileCode = false;  // a word that is empty only because no file was given is dropped
  const auto endWord = [&] {
    if (inWord && !(word.isEmpty() && hadFileCode)) words << word;
    word.clear();
    inWord = false;
    hadFileCode = false;
  };
  // A field code adds its text to the word it stands in, inside quotes or not, and never makes
  // more than one word of it: the command is run as these words, never read again by anything.
  // Returns an error, or an empty string.
  const auto expandCode = [&](QChar code, bool quoted) -> QString {
    switch (code.unicode()) {
      case '%': word += QLatin1Char('%'); break;
      // Started without files or URLs, and the deprecated codes stand for nothing.
      case 'f': case 'F': case 'u': case 'U': case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
        hadFileCode = true;
        break;
      case 'c': word += name; break;
      case 'k': word += desktopFile; break;
      case 'i':
        // A word of its own: "--icon" and the icon, or nothing without one.
        if (quoted || !word.isEmpty()) return QStringLiteral("the Exec line has %i inside a word");
        if (!icon.isEmpty()) words << QStringLiteral("--icon") << icon;
        inWord = false;
        break;
      default: return QStringLiteral("the Exec line has an unknown field code %") + code;
    }
    return {};
  };
  for (qsizetype i = 0; i < text->size(); ++i) {
    const QChar c = text->at(i);
    if (c == QLatin1Char(' ')) {
      endWord();
      continue;
    }
    inWord = true;
    if (c == QLatin1Char('"')) {
      for (++i;; ++i) {
        if (i >= text->size()) return fail(QStringLiteral("the Exec line has an unclosed quote"));
        const QChar q = text->at(i);
        if (q == QLatin1Char('"')) break;
        if (q == QLatin1Char('\\')) {
          if (i + 1 >= text->size()) return fail(QStringLiteral("the Exec line has an unclosed quote"));
          const QChar e = text->at(++i);
          if (!QStringView(u"\"`$\\").contains(e)) return fail(QStringLiteral("the Exec line has an unknown escape"));
          word += e;
          continue;
        }
        if (q == QLatin1Char('`') || q == QLatin1Char('$'))
          return fail(QStringLiteral("the Exec line has an unescaped ") + q + QStringLiteral(" in quotes"));
        if (q == QLatin1Char('%')) {
          if (i + 1 >= text->size() || text->at(i + 1) == QLatin1Char('"'))
            return fail(QStringLiteral("the Exec line ends in a lone %"));
          if (const QString error = expandCode(text->at(++i), true); !error.isEmpty()) return fail(error);
          continue;
        }
        word += q;
      }
      continue;
    }
    if (c == QLatin1Char('%')) {
      if (i + 1 >= text->size()) return fail(QStringLiteral("the Exec line ends in a lone %"));
      if (const QString error = expandCode(text->at(++i), false); !error.isEmpty()) return fail(error);
      continue;
    }
    if (isReserved(c)) return fail(QStringLiteral("the Exec line has an unquoted ") + c);
    word += c;
  }
  endWord();
  if (words.isEmpty() || words.front().isEmpty()) return fail(QStringLiteral("the Exec line names no program"));
  Command command{words.front(), words.mid(1)};
  return {command, {}};
}

namespace {

// A program named by an absolute path must be an executable file there; a bare name is searched
// in PATH. Empty when it is not there.
std::optional<QString> findProgram(const QString& program, QString* whyNot) {
  if (program.contains(QLatin1Char('/'))) {
    const QFileInfo info(program);
    if (!info.isAbsolute()) {
      *whyNot = QStringLiteral("the Exec line names the program by a relative path: ") + program;
      return std::nullopt;
    }
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
  } else if (QString found = QStandardPaths::findExecutable(program); !found.isEmpty()) {
    return found;
  }
  *whyNot = QStringLiteral("the program ") + program + QStringLiteral(" is not installed");
  return std::nullopt;
}

}  // namespace

DesktopExec::Parsed DesktopExec::commandFor(const DesktopEntry& entry) {
  if (entry.exec.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("its desktop file has no Exec line")};
  QString why;
  // TryExec names what must be installed for the entry to be of use at all.
  if (!entry.tryExec.isEmpty() && !findProgram(entry.tryExec, &why))
    return {std::nullopt, QStringLiteral("its TryExec program ") + entry.tryExec + QStringLiteral(" is not installed")};
  Parsed parsed = parse(entry.exec, entry.name, entry.icon, entry.path);
  if (!parsed.command) return parsed;
  const auto found = findProgram(parsed.command->program, &why);
  if (!found) return {std::nullopt, why};
  parsed.command->program = *found;
  if (entry.terminal) {
    // Debian's terminal alternative takes the command after -e as its words, unlike some
    // terminals' own -e, which reads one string.
    const auto terminal = findProgram(QStringLiteral("x-terminal-emulator"), &why);
    if (!terminal) return {std::nullopt, QStringLiteral("it runs in a terminal and no terminal is installed")};
    parsed.command->arguments.prepend(parsed.command->program);
    parsed.command->arguments.prepend(QStringLiteral("-e"));
    parsed.command->program = *terminal;
  }
  return parsed;
}

}  // namespace quillet
