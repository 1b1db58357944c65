// The retrieval scripts that ship with Quillet, run as the runner runs them (/bin/sh, the four
// QUILLET_* variables) with the window descriptions those applications give.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>

#include "context/ScriptInstaller.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

struct Window {
  QString appID;
  QString title;
  qint64 pid = 0;
  quint32 windowID = 0;
};

struct ScriptRun {
  QString output;
  int exitCode = -1;
  bool finished = false;
};

// Runs a shipped script about `window`, serving this process's D-Bus objects meanwhile; a run
// is given the runner's own limit. `launcher` (a program and its arguments) starts the shell.
ScriptRun runShipped(const QString& script, const Window& window, const QStringList& launcher = {}) {
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QUILLET_APP_ID", window.appID);
  env.insert("QUILLET_PID", QString::number(window.pid));
  env.insert("QUILLET_WINDOW_ID", QString::number(window.windowID));
  env.insert("QUILLET_WINDOW_TITLE", window.title);
  sh.setProcessEnvironment(env);
  QStringList command = launcher;
  command << "/bin/sh" << URLProvider::bundledScriptsURL().toLocalFile() + "/" + script;
  sh.start(command.takeFirst(), command);
  const QDeadlineTimer limit(5000);
  while (sh.state() != QProcess::NotRunning && !limit.hasExpired()) {
    sh.waitForFinished(10);
    QCoreApplication::processEvents();
  }
  ScriptRun run;
  run.finished = sh.state() == QProcess::NotRunning;
  if (!run.finished) {
    sh.kill();
    sh.waitForFinished();
    return run;
  }
  QByteArray out = sh.readAllStandardOutput();
  if (out.endsWith('\n')) out.chop(1);
  run.output = QString::fromUtf8(out);
  run.exitCode = sh.exitStatus() == QProcess::NormalExit ? sh.exitCode() : -1;
  return run;
}

// A run that ends by itself, with a status of 0, having printed `expected`.
void expectReport(const QString& script, const Window& window, const QString& expected, const QString& label,
                  const QStringList& launcher = {}) {
  const ScriptRun run = runShipped(script, window, launcher);
  const std::string what = script.toStdString() + " " + label.toStdString();
  EXPECT_TRUE(run.finished && run.exitCode == 0) << what;
  EXPECT_EQ(run.output, expected) << what;
}

QString home(const QString& relative = QString()) {
  return relative.isEmpty() ? test::homeDir() : test::homeDir() + "/" + relative;
}

struct Documents {
  Documents() {
    for (const char* folder : {"Documents", "a b", "my (old) dir", "odd - (name)"}) QDir().mkpath(home(folder));
    for (const char* file : {"Documents/notes.txt", "a b/draft (1).txt", "locked.txt", "my (old) dir/eps.txt",
                             "odd - (name)/n (2) - x.txt"}) {
      test::writeFile(home(file), "text");
    }
  }
};

struct TitleCase {
  const char* script;
  QString title;
  QString expected;
};

void expectTitles(const std::vector<TitleCase>& cases) {
  for (const TitleCase& c : cases) expectReport(QString::fromLatin1(c.script), {QString(), c.title, 0}, c.expected, c.title);
}

TEST(ShippedScriptsTest, ScriptsSharedByApplicationsAreInstalledAsFilesOfTheirOwn) {
  QTemporaryDir folder;
  ScriptInstaller installer(folder.path());
  installer.installBundledScripts();
  EXPECT_TRUE(installer.hasInstalledScripts());
  for (const QUrl& shipped : installer.scriptSourceURLsAtURL(URLProvider::bundledScriptsURL())) {
    const QFileInfo installed(folder.filePath(shipped.fileName()));
    EXPECT_TRUE(installed.isFile() && !installed.isSymLink()) << installed.filePath().toStdString();
    EXPECT_EQ(test::readFile(installed.filePath()), test::readFile(shipped.toLocalFile())) << installed.filePath().toStdString();
  }
}

TEST(ShippedScriptsTest, EditorsReportTheFileTheirTitleNames) {
  Documents docs;
  const QString notes = home("Documents/notes.txt");
  expectTitles({
      {"org.gnome.gedit.sh", "notes.txt (~/Documents) - gedit", notes},
      {"org.gnome.gedit.sh", "*draft (1).txt (" + home("a b") + ") - gedit", home("a b/draft (1).txt")},
      {"org.gnome.gedit.sh", "locked.txt [Read-Only] (~) - gedit", home("locked.txt")},
      {"org.gnome.gedit.sh", "Untitled Document 1 - gedit", ""},
      {"org.gnome.gedit.sh", "notes.txt (relative) - gedit", ""},
      {"org.gnome.gedit.sh", "notes.txt (~/Doc\u2026ents) - gedit", ""},  // a folder shortened in the middle
      {"org.gnome.gedit.sh", "gone.txt (~/Documents) - gedit", ""},
      {"org.gnome.gedit.sh", "notes.txt (~/Documents) - gedit\nnotes.txt (~/Documents) - gedit", ""},
      // Names and folders that hold " (", ")" or " - " themselves.
      {"org.gnome.gedit.sh", "eps.txt (~/my (old) dir) - gedit", home("my (old) dir/eps.txt")},
      {"org.gnome.gedit.sh", "draft (1).txt (~/a b) - gedit", home("a b/draft (1).txt")},
      {"org.gnome.gedit.sh", "*n (2) - x.txt (~/odd - (name)) - gedit", home("odd - (name)/n (2) - x.txt")},
      {"org.gnome.gedit.sh", "eps.txt (~/my (old) dir)", ""},  // no application name
      {"org.gnome.gedit.sh", "(~/Documents) - gedit", ""},
      {"pluma.sh", "*notes.txt (~/Documents) - Pluma", notes},
      {"pluma.sh", "eps.txt [Read-Only] (~/my (old) dir) - Pluma", home("my (old) dir/eps.txt")},
      {"org.xfce.mousepad.sh", notes + " - Mousepad", notes},
      {"org.xfce.mousepad.sh", "*" + notes + " - Mousepad", notes},
      {"org.xfce.mousepad.sh", home("locked.txt") + " [Read Only] - Mousepad", home("locked.txt")},
      {"org.xfce.mousepad.sh", "notes.txt - Mousepad", ""},  // the full path is not shown
      {"org.xfce.mousepad.sh", notes + " - gedit", ""},
      {"org.xfce.mousepad.sh", "", ""},
  });
}

TEST(ShippedScriptsTest, NothingInATitleIsRun) {
  const QString planted = home("planted");
  const QString command = "touch '" + planted + "'";
  for (const char* script : {"org.gnome.gedit.sh", "org.xfce.mousepad.sh", "org.gnome.Terminal.sh"}) {
    for (const QString& title : {"$(" + command + ") (~) - gedit", "`" + command + "` - Mousepad",
                                 "/$(" + command + ") - Mousepad", "ann@" + QSysInfo::machineHostName() + ": ~/$(" + command + ")",
                                 "'; " + command + "; ' (~) - gedit"}) {
      const ScriptRun run = runShipped(QString::fromLatin1(script), {QString(), title, 0});
      EXPECT_EQ(run.output, "") << script << " " << title.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(planted));
}

// An account of this computer, as the terminals' titles name it.
struct Account {
  QString name;
  QString home;
  uid_t uid = 0;
  gid_t gid = 0;
};

Account accountOf(const passwd& entry) {
  return {QString::fromLocal8Bit(entry.pw_name), QString::fromLocal8Bit(entry.pw_dir), entry.pw_uid, entry.pw_gid};
}

Account ownAccount() {
  const passwd* entry = getpwuid(getuid());
  return entry ? accountOf(*entry) : Account{};
}

// Another account whose home folder is there (root's, for a user; a system account's, for root).
std::optional<Account> otherAccount() {
  std::optional<Account> found;
  setpwent();
  while (const passwd* entry = getpwent()) {
    const Account account = accountOf(*entry);
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._][A-Za-z0-9._-]*$"));
    if (account.uid != getuid() && plainName.match(account.name).hasMatch() && account.home != "/" &&
        QFileInfo(account.home).isDir() && account.home != test::homeDir()) {
      found = account;
      break;
    }
  }
  endpwent();
  return found;
}

QString host() { return QSysInfo::machineHostName().section('.', 0, 0); }

// The title Debian's bash gives a terminal: "user@host: folder".
QString shellTitle(const QString& user, const QString& folder) { return user + "@" + host() + ": " + folder; }

TEST(ShippedScriptsTest, TerminalsReportTheFolderTheShellPutInTheTitle) {
  Documents docs;
  const QString me = ownAccount().name;
  ASSERT_FALSE(me.isEmpty()) << "this process's user has no account entry";
  const std::optional<Account> other = otherAccount();
  ASSERT_TRUE(other) << "no other account with a home folder";
  const QString othersDocuments = QFileInfo(other->home + "/Documents").isDir() ? other->home + "/Documents" : "";
  expectTitles({
      {"org.gnome.Terminal.sh", shellTitle(me, "~/Documents"), home("Documents")},
      {"xfce4-terminal.sh", shellTitle(me, "~"), home()},
      {"mate-terminal.sh", "(chroot)" + me + "@" + host() + ":" + home("a b"), home("a b")},
      {"lxterminal.sh", shellTitle(me, "~/missing"), ""},
      // Another user's shell (`su - other`): "~" is that user's home.
      {"org.gnome.Terminal.sh", shellTitle(other->name, "~"), other->home},
      {"mate-terminal.sh", shellTitle(other->name, "~/Documents"), othersDocuments},
      {"org.gnome.Terminal.sh", shellTitle(other->name, other->home), other->home},
      {"org.gnome.Terminal.sh", shellTitle("no-such-user-of-quillet", "~"), ""},
      {"org.gnome.Terminal.sh", shellTitle("-" + me, "~"), ""},
      {"org.gnome.Terminal.sh", me + "@elsewhere-" + host() + ": " + home("Documents"), ""},  // another computer
      {"org.gnome.Terminal.sh", shellTitle(me, "~/Documents") + "\n" + shellTitle(me, "~"), ""},
      {"org.gnome.Terminal.sh", "Terminal", ""},  // and no process to ask
  });
}

// A stand-in terminal: a shell whose background programs wait, one in each of `folders`, started
// a tick apart, so that the newest is the one started last.
class FakeTerminal {
 public:
  explicit FakeTerminal(const QStringList& folders) {
    QString program;
    for (const QString& folder : folders) program += "(cd '" + folder + "' && exec sleep 30) & sleep 0.05; ";
    shell_.start("/bin/sh", {"-c", program + "echo ready; wait"});
    // The children exist once the shell says so.
    shell_.waitForReadyRead(5000);
  }
  FakeTerminal(const QString& folder, int children) : FakeTerminal(QStringList(children, folder)) {}
  ~FakeTerminal() {
    QProcess::execute("pkill", {"-P", QString::number(shell_.processId())});
    shell_.waitForFinished();
  }
  qint64 pid() const { return shell_.processId(); }

 private:
  QProcess shell_;
};

TEST(ShippedScriptsTest, TerminalsReportTheWorkingFolderOfTheirOneProgram) {
  Documents docs;
  const FakeTerminal one(home("a b"), 1);
  const FakeTerminal two(home("Documents"), 2);
  struct Case {
    const char* script;
    qint64 pid;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"debian-xterm.sh", one.pid(), home("a b")},
      {"org.gnome.Terminal.sh", one.pid(), home("a b")},
      {"xfce4-terminal.sh", two.pid(), ""},  // which of two tabs is in front is not known
      {"debian-xterm.sh", 0, ""},
  };
  for (const Case& c : cases) {
    expectReport(QString::fromLatin1(c.script), {QString(), "Terminal", c.pid}, c.expected, QString::number(c.pid));
  }
}

// The terminals' scripts read their own process's children, whatever else runs: a program that
// searches every process (pgrep, ps, pidof) would cost more the more processes there are. Stand-ins
// for those programs, first on the path, note any call.
TEST(ShippedScriptsTest, TerminalsAskOnlyTheirOwnProcessForItsPrograms) {
  Documents docs;
  QTemporaryDir bin;
  const QString called = bin.filePath("called");
  for (const char* tool : {"pgrep", "ps", "pidof", "pkill"}) {
    const QString path = bin.filePath(QLatin1String(tool));
    test::writeFile(path, "#!/bin/sh\necho " + QByteArray(tool) + " >> '" + QFile::encodeName(called) + "'\nexit 1\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  {
    const FakeTerminal several({home("Documents"), home("my (old) dir"), home("a b")});
    const FakeTerminal one(home("odd - (name)"), 1);
    // Only while the scripts run: the stand-ins' own clean-up uses the real pkill.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    expectReport("debian-xterm.sh", {QString(), "xterm", several.pid()}, home("a b"), "the newest of three");
    expectReport("debian-xterm.sh", {QString(), "xterm", one.pid()}, home("odd - (name)"), "its one program");
    expectReport("org.gnome.Terminal.sh", {QString(), "Terminal", one.pid()}, home("odd - (name)"), "its one program");
    expectReport("org.gnome.Terminal.sh", {QString(), "Terminal", several.pid()}, "", "three programs");
    expectReport("debian-xterm.sh", {QString(), "xterm", 999999999}, "", "a process that is gone");
    qputenv("PATH", path);
  }
  EXPECT_FALSE(QFileInfo::exists(called)) << test::readFile(called).toStdString();
  // Nor does any other shipped script look through every process.
  for (const QFileInfo& script : QDir(URLProvider::bundledScriptsURL().toLocalFile()).entryInfoList({"*.sh"})) {
    const QString text = QString::fromUtf8(test::readFile(script.filePath()));
    static const QRegularExpression scan(QStringLiteral(R"(\b(pgrep|pidof|pkill|ps)\b\s|/proc/\*|/proc/?\s)"));
    const auto found = scan.match(text);
    EXPECT_FALSE(found.hasMatch()) << script.fileName().toStdString() << " uses " << found.captured().toStdString();
  }
}

// The fields of /proc/PID/stat after the process's name, which may hold spaces itself.
QStringList statFields(qint64 pid) {
  const QByteArray stat = test::readFile("/proc/" + QString::number(pid) + "/stat");
  return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2)).split(' ');
}

// A stand-in for a terminal that runs one shell: `script` gives the shell a terminal of its own,
// and the shell, waiting in `folder`, runs `program` in the foreground as a job of its own.
class OneShellTerminal {
 public:
  OneShellTerminal(const QString& folder, const QString& program, const QStringList& launcher = {}) {
    QStringList command = launcher;
    command << "script" << "-qfc" << "cd '" + folder + "' && set -m && " + program + "; exec sleep 30" << "/dev/null";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SHELL", "/bin/sh");
    terminal_.setProcessEnvironment(env);
    terminal_.start(command.takeFirst(), command);
    const QDeadlineTimer limit(5000);
    while (!limit.hasExpired() && !front_) {
      const QByteArray children = test::readFile("/proc/" + QString::number(terminal_.processId()) + "/task/" +
                                                 QString::number(terminal_.processId()) + "/children");
      const qint64 shell = children.trimmed().toLongLong();
      // The job is in front once the shell has given it the terminal.
      const qint64 front = shell > 0 ? statFields(shell).value(5).toLongLong() : 0;
      if (front > 0 && front != shell && QFileInfo::exists("/proc/" + QString::number(front))) front_ = front;
      if (!front_) terminal_.waitForFinished(20);
    }
  }
  ~OneShellTerminal() {
    // Its shell and their programs end with the terminal it holds.
    terminal_.kill();
    terminal_.waitForFinished();
  }
  qint64 pid() const { return terminal_.processId(); }
  qint64 front() const { return front_; }  // the program in front, once there

 private:
  QProcess terminal_;
  qint64 front_ = 0;
};

TEST(ShippedScriptsTest, ATerminalOfOneShellReportsTheFolderOfItsProgramInFront) {
  if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "script is not installed";
  Documents docs;
  QFile::remove(home("link"));
  ASSERT_TRUE(QFile::link(home("Documents"), home("link")));
  // The shell waits in "a b", the program in front in Documents: a `cd` that the title does not
  // show, or that a shell of its own made after the last prompt.
  const OneShellTerminal terminal(home("a b"), "(cd '" + home("Documents") + "' && exec sleep 30)");
  ASSERT_TRUE(terminal.front()) << "the program never came to the front of the terminal";
  const QString me = ownAccount().name;
  const std::vector<TitleCase> cases = {
      {"org.gnome.Terminal.sh", shellTitle(me, "~/a b"), home("Documents")},  // an older prompt's title
      {"xfce4-terminal.sh", "Terminal", home("Documents")},                 // none; not the shell's own folder
      {"mate-terminal.sh", shellTitle(me, "~/missing"), home("Documents")},
      // The same folder reached through a link keeps the title's path: its note is the link's.
      {"lxterminal.sh", shellTitle(me, "~/link"), home("link")},
  };
  for (const TitleCase& c : cases) {
    expectReport(QString::fromLatin1(c.script), {QString(), c.title, terminal.pid()}, c.expected, c.title);
  }
}

// A program in front that the scripts cannot look into, another user's. Root may look into every
// process, so there the scripts and the terminal run without that capability, as any user's do,
// and the program is another account's; for a user it is `su` waiting for root's password.
struct ForeignProgram {
  Account account;  // the user it runs as
  QString program;
  QStringList launcher;
  QString unavailable;  // why there is none
};

ForeignProgram noForeignProgram(const char* why) {
  ForeignProgram none;
  none.unavailable = QString::fromUtf8(why);
  return none;
}

ForeignProgram foreignProgram() {
  if (geteuid() != 0) {
    const passwd* root = getpwuid(0);
    if (!root || QStandardPaths::findExecutable("su").isEmpty()) return noForeignProgram("su is not installed");
    return {accountOf(*root), "su " + QString::fromLocal8Bit(root->pw_name), {}, {}};
  }
  if (QStandardPaths::findExecutable("setpriv").isEmpty()) return noForeignProgram("setpriv is not installed");
  const std::optional<Account> other = otherAccount();
  if (!other) return noForeignProgram("no other account with a home folder");
  return {*other,
          QString("setpriv --reuid=%1 --regid=%2 --clear-groups sleep 30").arg(other->uid).arg(other->gid),
          {"setpriv", "--bounding-set=-sys_ptrace"},
          {}};
}

TEST(ShippedScriptsTest, ATerminalWhoseProgramInFrontIsAnotherUsersTrustsOnlyThatUsersTitle) {
  if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "script is not installed";
  const ForeignProgram foreign = foreignProgram();
  if (!foreign.unavailable.isEmpty()) GTEST_SKIP() << foreign.unavailable.toStdString();
  Documents docs;
  const OneShellTerminal terminal(home("a b"), foreign.program, foreign.launcher);
  if (!terminal.front()) GTEST_SKIP() << "the other user's program did not stay in front: " << foreign.program.toStdString();
  QStringList lookInto = foreign.launcher;
  lookInto << "/bin/sh" << "-c" << "cd /proc/" + QString::number(terminal.front()) + "/cwd";
  if (QProcess::execute(lookInto.takeFirst(), lookInto) == 0) GTEST_SKIP() << "the scripts may look into every process";
  const QString me = ownAccount().name;
  const std::vector<TitleCase> cases = {
      // `su - other`: the other user's shell names its home "~".
      {"org.gnome.Terminal.sh", shellTitle(foreign.account.name, "~"), foreign.account.home},
      // `su -` to a shell that sets no title, then `cd`: the title is what our own shell wrote last.
      {"xfce4-terminal.sh", shellTitle(me, "~/Documents"), ""},
      {"mate-terminal.sh", "Terminal", ""},
  };
  for (const TitleCase& c : cases) {
    expectReport(QString::fromLatin1(c.script), {QString(), c.title, terminal.pid()}, c.expected, c.title,
                 foreign.launcher);
  }
}

// A media player and a document viewer as this process's own D-Bus objects.
class FakeMprisPlayer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QVariantMap Metadata READ metadata)

 public:
  QVariantMap metadata() const { return metadata_; }
  QVariantMap metadata_;
};

// One document (one tab) of the viewer, as its part object answers.
class FakeOkular : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.okular")

 public:
  FakeOkular(QString document = QString(), QString title = QString())
      : document_(std::move(document)), title_(std::move(title)) {}
  QString document_;
  QString title_;

 public slots:
  Q_SCRIPTABLE QString currentDocument() { return document_; }
  Q_SCRIPTABLE QString documentMetaData(const QString& key) { return key == "title" ? title_ : QString(); }
};

// The file manager's list of windows and the folder each shows.
using WindowLocations = QMap<QString, QStringList>;

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  Q_PROPERTY(WindowLocations OpenWindowsWithLocations READ locations)

 public:
  WindowLocations locations() const { return locations_; }
  WindowLocations locations_;
};

// Holds a bus name with objects on it for the length of a test.
class BusService {
 public:
  BusService(const QString& name, const std::vector<std::pair<QString, QObject*>>& objects,
             QDBusConnection::RegisterOptions options)
      : name_(name), bus_(QDBusConnection::sessionBus()) {
    registered_ = bus_.registerService(name);
    for (const auto& [path, object] : objects) {
      registered_ = bus_.registerObject(path, object, options) && registered_;
      paths_ << path;
    }
  }
  BusService(const QString& name, const QString& path, QObject* object, QDBusConnection::RegisterOptions options)
      : BusService(name, {{path, object}}, options) {}
  ~BusService() {
    for (const QString& path : paths_) bus_.unregisterObject(path);
    bus_.unregisterService(name_);
  }
  bool registered() const { return registered_; }

 private:
  QString name_;
  QStringList paths_;
  QDBusConnection bus_;
  bool registered_ = false;
};

TEST(ShippedScriptsTest, DBusScriptsPrintNothingWhenNoApplicationAnswers) {
  const qint64 pid = QCoreApplication::applicationPid();
  for (const Window& window : {Window{"vlc", "film.mkv - VLC media player", pid}, Window{"org.gnome.Totem", "film", pid},
                               Window{"org.gnome.Rhythmbox3", "", 0}, Window{"audacious", "", 0},
                               Window{"org.example.Unknown", "", pid}}) {
    expectReport(window.appID == "org.example.Unknown" ? "vlc.sh" : window.appID + ".sh", window, "", window.appID);
  }
  for (const char* script : {"org.kde.okular.sh", "org.gnome.Nautilus.sh"}) {
    expectReport(QString::fromLatin1(script), {QString(), "report.pdf", pid}, "", "without a service");
  }
}

// Tests that put a stand-in application of this process on the session bus.
class ShippedScriptsOnTheBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  }
  const qint64 pid = QCoreApplication::applicationPid();
};

// What a stand-in answers, and what the script should make of it.
template <class Answer>
struct Served {
  Answer answer;
  QString expected;
};

TEST_F(ShippedScriptsOnTheBusTest, MediaPlayersReportWhatIsPlaying) {
  FakeMprisPlayer player;
  BusService vlc("org.mpris.MediaPlayer2.vlc.instance" + QString::number(pid), "/org/mpris/MediaPlayer2", &player,
                 QDBusConnection::ExportAllProperties);
  ASSERT_TRUE(vlc.registered());
  const QDBusObjectPath track("/org/videolan/vlc/playlist/3");
  const std::vector<Served<QVariantMap>> cases = {
      {{{"mpris:trackid", QVariant::fromValue(track)}, {"xesam:url", "file:///home/ann/Film%20Night.mkv"},
        {"xesam:title", "Film Night"}},
       "file:///home/ann/Film%20Night.mkv"},
      {{{"xesam:url", "https://example.com/stream.ogg"}}, "https://example.com/stream.ogg"},
      {{{"mpris:trackid", QVariant::fromValue(track)}}, ""},  // nothing playing
      {{{"xesam:url", "file:///home/ann/it's.mkv"}}, ""},  // quoted another way: not guessed at
      {{{"xesam:url", "not a url"}}, ""},
      // A title that spells out a URL entry of its own does not hide the real one.
      {{{"xesam:title", "x'>, 'xesam:url': <'file:///planted'>"}, {"xesam:url", "file:///home/ann/real.mkv"}},
       "file:///home/ann/real.mkv"},
  };
  for (const auto& c : cases) {
    player.metadata_ = c.answer;
    expectReport("vlc.sh", {"vlc", "VLC media player", pid}, c.expected, c.answer.value("xesam:url").toString());
  }
  // Another process's VLC window does not answer for this one.
  EXPECT_EQ(runShipped("vlc.sh", {"vlc", "VLC media player", pid + 1}).output, "");
}

TEST_F(ShippedScriptsOnTheBusTest, OkularReportsItsDocument) {
  FakeOkular okular;
  BusService service("org.kde.okular-" + QString::number(pid), "/okular", &okular,
                     QDBusConnection::ExportScriptableSlots);
  ASSERT_TRUE(service.registered());
  const std::vector<Served<QString>> cases = {
      {"/home/ann/Report (final).pdf", "/home/ann/Report (final).pdf"},
      {"/home/ann/Ann's report.pdf", "/home/ann/Ann's report.pdf"},
      {"https://example.com/paper.pdf", "https://example.com/paper.pdf"},
      {"", ""},                                   // no document open
      {"/home/ann/\"quoted\" 'both'.pdf", ""},    // needs escapes
      {"/home/ann/line\nbreak.pdf", ""},
  };
  for (const auto& c : cases) {
    okular.document_ = c.answer;
    expectReport("org.kde.okular.sh", {"org.kde.okular", "Report - Okular", pid}, c.expected, c.answer);
  }
}

TEST_F(ShippedScriptsOnTheBusTest, NautilusReportsTheFolderOfItsWindow) {
  // A stand-in for xprop that names each window's D-Bus object.
  QTemporaryDir bin;
  test::writeFile(bin.filePath("xprop"),
                  "case $2 in\n"
                  "  17) echo '_GTK_WINDOW_OBJECT_PATH(UTF8_STRING) = \"/org/gnome/Nautilus/window/1\"' ;;\n"
                  "  18) echo '_GTK_WINDOW_OBJECT_PATH(UTF8_STRING) = \"/org/gnome/Nautilus/window/2\"' ;;\n"
                  "  19) echo '_GTK_WINDOW_OBJECT_PATH(UTF8_STRING) = \"/org/gnome/Nautilus/window-3\"' ;;\n"
                  "  20) echo '_GTK_WINDOW_OBJECT_PATH(UTF8_STRING) = \"/org/gnome/Nautilus/window/4\"' ;;\n"
                  "esac\n");
  ASSERT_TRUE(QFile::setPermissions(bin.filePath("xprop"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
  qDBusRegisterMetaType<WindowLocations>();
  FakeFileManager manager;
  manager.locations_ = {{"/org/gnome/Nautilus/window/1", {"file:///home/ann/a"}},
                        {"/org/gnome/Nautilus/window/10", {"file:///home/ann/ten"}},
                        {"/org/gnome/Nautilus/window/2", {"file:///home/ann/b%20c"}},
                        {"/org/gnome/Nautilus/window-3", {"file:///home/ann/dash"}},
                        {"/org/gnome/Nautilus/window/4", {"file:///home/ann/it's"}}};
  BusService service("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", &manager,
                     QDBusConnection::ExportAllProperties);
  ASSERT_TRUE(service.registered());
  const std::vector<Served<quint32>> cases = {
      {17, "file:///home/ann/a"},
      {18, "file:///home/ann/b%20c"},
      {19, ""},  // not the characters of an object path
      {20, ""},  // quoted another way: not guessed at
      {21, ""},  // no object
      {0, ""},
  };
  for (const auto& c : cases) {
    expectReport("org.gnome.Nautilus.sh", {"org.gnome.Nautilus", "a", pid, c.answer}, c.expected,
                 QString::number(c.answer));
  }
  qputenv("PATH", path);
}

// Two windows of one viewer process, each with its own document: the title of the window in
// front picks the document, whichever object was made first.
TEST_F(ShippedScriptsOnTheBusTest, OkularReportsTheDocumentOfTheWindowInFront) {
  FakeOkular first("/home/ann/first.pdf"), second("/home/ann/Second Report (v2).pdf", "Annual Report");
  BusService service("org.kde.okular-" + QString::number(pid), {{"/okular", &first}, {"/okular2", &second}},
                     QDBusConnection::ExportScriptableSlots);
  ASSERT_TRUE(service.registered());
  const QString secondPath = second.document_;
  const std::vector<Served<QString>> cases = {
      {"first.pdf \u2014 Okular", first.document_},
      {"Second Report (v2).pdf \u2014 Okular", secondPath},
      {"Second Report (v2).pdf * \u2014 Okular", secondPath},  // unsaved changes
      {"Annual Report \u2014 Okular", secondPath},              // the document's own title shown
      {"/home/ann/first.pdf - Okular", first.document_},         // the path shown, an older separator
      {"other.pdf \u2014 Okular", ""},
      {"first.pdf", ""},  // no application name
      {"", ""},
  };
  for (const auto& c : cases) {
    expectReport("org.kde.okular.sh", {"org.kde.okular", c.answer, pid}, c.expected, c.answer);
  }
  // Two documents of the same name: which one is in front is not known.
  second.document_ = "/home/ann/old/first.pdf";
  expectReport("org.kde.okular.sh", {"org.kde.okular", "first.pdf \u2014 Okular", pid}, "", "two of a name");
}

}  // namespace
}  // namespace quillet

#include "ShippedScriptsTest.moc"
