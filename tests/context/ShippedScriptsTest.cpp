// The retrieval scripts that ship with Quillet, run as the runner runs them (/bin/sh, the four
// QUILLET_* variables) with the window descriptions those applications give.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "context/ScriptInstaller.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

struct Window {
  QString appID;
  QString title;
  qint64 pid = 0;
};

struct ScriptRun {
  QString output;
  int exitCode = -1;
  bool finished = false;
};

// Runs a shipped script about `window`, serving this process's D-Bus objects meanwhile; a run
// is given the runner's own limit.
ScriptRun runShipped(const QString& script, const Window& window) {
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QUILLET_APP_ID", window.appID);
  env.insert("QUILLET_PID", QString::number(window.pid));
  env.insert("QUILLET_WINDOW_ID", "0");
  env.insert("QUILLET_WINDOW_TITLE", window.title);
  sh.setProcessEnvironment(env);
  sh.start("/bin/sh", {URLProvider::bundledScriptsURL().toLocalFile() + "/" + script});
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
void expectReport(const QString& script, const Window& window, const QString& expected, const QString& label) {
  const ScriptRun run = runShipped(script, window);
  const std::string what = script.toStdString() + " " + label.toStdString();
  EXPECT_TRUE(run.finished && run.exitCode == 0) << what;
  EXPECT_EQ(run.output, expected) << what;
}

QString home(const QString& relative = QString()) {
  return relative.isEmpty() ? test::homeDir() : test::homeDir() + "/" + relative;
}

struct Documents {
  Documents() {
    for (const char* folder : {"Documents", "a b"}) QDir().mkpath(home(folder));
    for (const char* file : {"Documents/notes.txt", "a b/draft (1).txt", "locked.txt"}) {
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
      {"pluma.sh", "*notes.txt (~/Documents) - Pluma", notes},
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

TEST(ShippedScriptsTest, TerminalsReportTheFolderTheShellPutInTheTitle) {
  Documents docs;
  const QString host = QSysInfo::machineHostName().section('.', 0, 0);
  expectTitles({
      {"org.gnome.Terminal.sh", "ann@" + host + ": ~/Documents", home("Documents")},
      {"xfce4-terminal.sh", "ann@" + host + ": ~", home()},
      {"mate-terminal.sh", "(chroot)ann@" + host + ":" + home("a b"), home("a b")},
      {"lxterminal.sh", "ann@" + host + ": ~/missing", ""},
      {"org.gnome.Terminal.sh", "ann@elsewhere-" + host + ": " + home("Documents"), ""},  // another computer
      {"org.gnome.Terminal.sh", "ann@" + host + ": ~/Documents\nann@" + host + ": ~", ""},
      {"org.gnome.Terminal.sh", "Terminal", ""},  // and no process to ask
  });
}

// A stand-in terminal: a shell whose `children` background programs wait in `folder`.
class FakeTerminal {
 public:
  FakeTerminal(const QString& folder, int children) {
    QString program;
    for (int i = 0; i < children; ++i) program += "sleep 30 & ";
    shell_.setWorkingDirectory(folder);
    shell_.start("/bin/sh", {"-c", program + "echo ready; wait"});
    // The children exist once the shell says so.
    shell_.waitForReadyRead(5000);
  }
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

// A media player and a document viewer as this process's own D-Bus objects.
class FakeMprisPlayer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QVariantMap Metadata READ metadata)

 public:
  QVariantMap metadata() const { return metadata_; }
  QVariantMap metadata_;
};

class FakeOkular : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.okular")

 public:
  QString document_;

 public slots:
  Q_SCRIPTABLE QString currentDocument() { return document_; }
};

// Holds a bus name with one object on it for the length of a test.
class BusService {
 public:
  BusService(const QString& name, const QString& path, QObject* object, QDBusConnection::RegisterOptions options)
      : name_(name), path_(path), bus_(QDBusConnection::sessionBus()) {
    registered_ = bus_.registerService(name) && bus_.registerObject(path, object, options);
  }
  ~BusService() {
    bus_.unregisterObject(path_);
    bus_.unregisterService(name_);
  }
  bool registered() const { return registered_; }

 private:
  QString name_, path_;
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

}  // namespace
}  // namespace quillet

#include "ShippedScriptsTest.moc"
