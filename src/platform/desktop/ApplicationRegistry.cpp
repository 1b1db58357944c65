#include "platform/desktop/ApplicationRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <sys/stat.h>

#include <algorithm>

#include "platform/foundation/FileStamp.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/FileName.h"

namespace quillet {
namespace {

constexpr qint64 kMaxDesktopFileSize = 1024 * 1024;

// The program of an Exec= line: its first word, unquoted, field codes aside.
QString executableOf(const QString& exec) {
  QString word;
  bool quoted = false;
  for (int i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      continue;
    }
    if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
      word += exec.at(++i);
      continue;
    }
    if (c.isSpace() && !quoted) {
      if (!word.isEmpty()) break;
      continue;
    }
    word += c;
  }
  // "env VAR=x prog" launches prog.
  if (word == QLatin1String("env")) {
    const QStringList parts = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 1; i < parts.size(); ++i) {
      if (!parts[i].contains(QLatin1Char('='))) return QFileInfo(parts[i]).fileName();
    }
  }
  return QFileInfo(word).fileName();
}

// A desktop-file id from the file's path relative to its applications folder.
QString idOfRelativePath(QString relative) {
  const QString suffix = QFileInfo(relative).suffix();
  if (!suffix.isEmpty()) relative.chop(suffix.size() + 1);
  return relative.replace(QLatin1Char('/'), QLatin1Char('-'));
}

}  // namespace

ApplicationRegistry::ApplicationRegistry(QStringList folders) : folders_(std::move(folders)) {}

ApplicationRegistry& ApplicationRegistry::shared() {
  return Shared<ApplicationRegistry>::get([] { return new ApplicationRegistry; });
}

QStringList ApplicationRegistry::folders() const {
  if (!folders_.isEmpty()) return folders_;
  return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

bool ApplicationRegistry::isPlainID(const QString& id) {
  return isPlainFileName(id) && id.size() <= 255;
}

std::optional<DesktopEntry> ApplicationRegistry::parseDesktopFile(const QString& path, const QString& id) {
  QFile file(path);
  if (file.size() > kMaxDesktopFileSize || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  DesktopEntry entry;
  entry.id = id;
  entry.path = QFileInfo(path).absoluteFilePath();
  bool inMainGroup = false, hasMainGroup = false;
  QString type, exec;
  bool hidden = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      hasMainGroup = hasMainGroup || inMainGroup;
      continue;
    }
    if (!inMainGroup) continue;
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Name")) entry.name = value;
    else if (key == QLatin1String("Icon")) entry.icon = value;
    else if (key == QLatin1String("StartupWMClass")) entry.startupWMClass = value;
    else if (key == QLatin1String("Exec")) exec = value;
    else if (key == QLatin1String("TryExec")) entry.tryExec = value;
    else if (key == QLatin1String("Path")) entry.workingDirectory = value;
    else if (key == QLatin1String("Terminal")) entry.terminal = value == QLatin1String("true");
    else if (key == QLatin1String("Type")) type = value;
    else if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
  }
  // Without its group a file is no desktop entry at all, whatever its name says.
  if (!hasMainGroup || hidden || (!type.isEmpty() && type != QLatin1String("Application"))) return std::nullopt;
  entry.executable = executableOf(exec);
  entry.exec = exec;
  return entry;
}

namespace {

// The desktop file of `id` below `folder`. Sub-folders join with "-", so "a-b-c" may be
// a-b-c.desktop, a/b-c.desktop, a-b/c.desktop or a/b/c.desktop. Only folders that exist are
// entered, so an id with many dashes costs one look per dash, never one per combination.
std::optional<QString> findDesktopFile(const QString& folder, const QString& id) {
  const QString file = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
  if (QFileInfo(file).isFile()) return file;
  for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash >= 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
    if (dash == 0) continue;  // no folder has an empty name
    const QString sub = folder + QLatin1Char('/') + id.left(dash);
    if (!QFileInfo(sub).isDir()) continue;
    if (auto found = findDesktopFile(sub, id.mid(dash + 1))) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DesktopEntry> ApplicationRegistry::entry(const QString& id) const {
  if (const Known* known = knownEntry(id)) return known->entry;
  return std::nullopt;
}

ApplicationRegistry::Known* ApplicationRegistry::knownEntry(const QString& id) const {
  if (!isPlainID(id)) return nullptr;
  for (const QString& folder : folders()) {
    // The first folder that has the id decides, even when its entry is hidden.
    const auto path = findDesktopFile(folder, id);
    if (!path) continue;
    // Asked on every switch to the application: the file is read again only once it changed.
    const FileStamp stamp = FileStamp::of(*path);
    Known& known = known_[id];
    if (known.path != *path || known.stamp != stamp || !known.settled) {
      known = Known{*path, stamp, stamp.isSettled(), parseDesktopFile(*path, id), std::nullopt};
    }
    return &known;
  }
  known_.remove(id);
  return nullptr;
}

std::optional<QString> ApplicationRegistry::desktopFilePath(const QString& id) const {
  if (auto e = entry(id)) return e->path;
  return std::nullopt;
}

ApplicationRegistry::FolderStamp ApplicationRegistry::stampOf(const QString& path) { return {path, FileStamp::of(path)}; }

std::uint64_t ApplicationRegistry::foldersVersion() const {
  currentScan();
  return scanVersion_;
}

const ApplicationRegistry::Scan& ApplicationRegistry::currentScan() const {
  const QStringList roots = folders();
  if (scan_ && scan_->settled) {
    // The scan stands while the same folders are there, none of them changed and no new one appeared.
    bool current = scan_->roots == roots;
    for (std::size_t i = 0; current && i < scan_->stamps.size(); ++i) {
      current = stampOf(scan_->stamps[i].path) == scan_->stamps[i];
    }
    if (current) return *scan_;
  }
  Scan scan;
  scan.roots = roots;
  for (const QString& folder : roots) scan.stamps.push_back(stampOf(folder));
  std::vector<DesktopEntry>& entries = scan.entries;
  QSet<QString> seen;
  for (const QString& folder : roots) {
    QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext()) scan.stamps.push_back(stampOf(dirs.next()));
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString id = idOfRelativePath(QDir(folder).relativeFilePath(path));
      if (seen.contains(id)) continue;
      seen.insert(id);
      if (auto e = parseDesktopFile(path, id)) entries.push_back(*e);
    }
  }
  // A folder changed just before this scan might change again unseen: such a scan serves this
  // call only and the next one reads again.
  scan.settled = std::all_of(scan.stamps.begin(), scan.stamps.end(), [](const FolderStamp& s) { return s.stamp.isSettled(); });
  scan_ = std::move(scan);
  ++scanVersion_;
  return *scan_;
}

std::optional<DesktopEntry> ApplicationRegistry::entryForStartupWMClass(const QString& wmClass) const {
  if (wmClass.isEmpty()) return std::nullopt;
  for (const DesktopEntry& e : allEntries()) {
    if (e.startupWMClass == wmClass) return e;
  }
  return std::nullopt;
}

std::optional<DesktopEntry> ApplicationRegistry::entryForExecutable(const QString& basename) const {
  if (basename.isEmpty()) return std::nullopt;
  for (const DesktopEntry& e : allEntries()) {
    if (e.executable == basename) return e;
  }
  return std::nullopt;
}

QIcon ApplicationRegistry::icon(const QString& id) const {
  Known* known = knownEntry(id);
  if (!known) return QIcon();
  // One icon object per entry: its drawings at each size are made once and then come from
  // Qt's pixmap cache, where a new object every time would add new ones.
  if (!known->icon) known->icon = known->entry ? iconOf(*known->entry) : QIcon();
  return *known->icon;
}

QString ApplicationRegistry::desktopFileID(const QString& path) const {
  const QFileInfo file(path);
  for (const QString& folder : folders()) {
    const QString relative = QDir(folder).relativeFilePath(file.absoluteFilePath());
    if (!relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..") && QDir::isRelativePath(relative)) {
      return idOfRelativePath(relative);
    }
  }
  return idOfRelativePath(file.fileName());
}

QIcon ApplicationRegistry::iconOf(const DesktopEntry& entry) {
  if (entry.icon.isEmpty()) return QIcon();
  if (QFileInfo(entry.icon).isAbsolute()) return QFileInfo(entry.icon).isFile() ? QIcon(entry.icon) : QIcon();
  // Without a desktop session Qt knows no icon theme; look in the standard icon folders.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = dir + QStringLiteral("/icons");
    if (!paths.contains(icons)) paths << icons;
  }
  if (!paths.contains(QStringLiteral("/usr/share/pixmaps"))) paths << QStringLiteral("/usr/share/pixmaps");
  // Setting them, even to what they are, makes Qt forget every theme icon it has looked up.
  if (paths != QIcon::themeSearchPaths()) QIcon::setThemeSearchPaths(paths);
  QIcon icon = QIcon::fromTheme(entry.icon);
  if (icon.isNull()) {
    for (const char* ext : {".svg", ".png", ".xpm"}) {
      const QString pixmap = QStringLiteral("/usr/share/pixmaps/") + entry.icon + QLatin1String(ext);
      if (QFileInfo(pixmap).isFile()) return QIcon(pixmap);
    }
  }
  return icon;
}

}  // namespace quillet
