// Nautilus itself on a private X server with the badge module installed from this build: its log
// shows that it loaded the module, asked about the files of the folder it shows, and asked again
// after the application announced a new list.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/XvfbSession.h"
#include "platform/distributed/DistributedCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/plist/KeyedURLArchive.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Each test gets a scratch directory, an X session and a session bus of its own, and SetUp skips
// it where the machine lacks what Nautilus needs. The test stages the module in the scratch
// directory, stores a list with writeList and starts Nautilus on the same bus, its output going to
// a log file. From then on the log is the only evidence: waitForLog polls it for lines that
// request builds. A changed list has to be stored before the signal that announces it is sent.
class FileManagerBadgesDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("nautilus")).isEmpty()) GTEST_SKIP() << "nautilus is not installed";
    // Nautilus reads modules from its system folder only; the test lays the staged folder over it
    // in a mount namespace of Nautilus's own, which needs root, and leaves the system untouched.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to show Nautilus a module outside its system folder";
    // execute returns a negative value when unshare is missing or crashes, so those cases skip the
    // test as well.
    if (QProcess::execute(QStringLiteral("unshare"), {"-m", "--propagation", "private", "true"}) != 0) {
      GTEST_SKIP() << "no mount namespace can be made here (unshare -m failed)";
    }
    ASSERT_TRUE(scratch_.isValid());
    for (const char* folder : {"home", "config", "data", "cache", "runtime", "files", "root"}) QDir(scratch_.path()).mkpath(folder);
    // The XDG rules require a runtime directory that only its owner can access.
    QFile::setPermissions(scratch_.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
    ASSERT_TRUE(startBus());
  }

  void TearDown() override {
    // TearDown also runs after a skip or a failure in SetUp, when these pointers may still be
    // null. Nautilus goes first, while its bus and display are still there.
    if (nautilus_) {
      nautilus_->kill();
      nautilus_->waitForFinished(5000);
    }
    // Qt keeps connections by name for the whole process, so the name has to be released before
    // another test connects to its own bus under it.
    QDBusConnection::disconnectFromBus(QStringLiteral("badges"));
    if (bus_) {
      bus_->kill();
      bus_->waitForFinished(3000);
    }
    session_.reset();
  }

  bool startBus() {
    bus_ = test::startSessionBus(&busAddress_);
    return bus_ && QDBusConnection::connectToBus(busAddress_, QStringLiteral("badges")).isConnected();
  }

  // The list as the application stores it, in Nautilus's configuration folder.
  void writeList(const QStringList& paths) {
    // Paths become percent-encoded file URLs, the same form that request expects in the log.
    std::vector<std::string> urls;
    for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded).toStdString());
    const auto archive = KeyedURLArchive::encode(urls);
    ASSERT_TRUE(archive);
    UserDefaults defaults(QStringLiteral("group.com.quilletapp"), scratch_.filePath("config"));
    // The explicit length keeps a zero byte inside the archive from ending the value early.
    defaults.setObject(QStringLiteral("Finder Notes URLs"), QByteArray(archive->data(), qsizetype(archive->size())));
    ASSERT_TRUE(defaults.synchronize());
  }

  QString log() const {
    QFile f(scratch_.filePath("nautilus.log"));
    // A log that does not exist yet reads as empty, so polling can start at once.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The search begins at character from, which lets a caller ignore answers logged before a
  // change.
  bool waitForLog(const QString& text, int from = 0) {
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      if (log().indexOf(text, from) >= 0) return true;
      if (nautilus_->state() == QProcess::NotRunning) return false;
      QThread::msleep(100);
    }
    return false;
  }
  static QString request(const QString& path, const char* answer) {
    return QStringLiteral("update_file_info ") + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
           QStringLiteral(": ") + QLatin1String(answer);
  }

  // Declared first and so destroyed last, after the process objects whose files lie in it.
  QTemporaryDir scratch_;
  std::unique_ptr<test::XvfbSession> session_;
  std::unique_ptr<QProcess> bus_;
  std::unique_ptr<QProcess> nautilus_;
  QString busAddress_;
};

TEST_F(FileManagerBadgesDesktopTest, NautilusLoadsTheModuleAndAsksAboutTheShownFiles) {
  // Staged as the README's run command installs it, under a root of the test's own.
  QProcess install;
  QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
  // DESTDIR is put in front of the absolute install paths, which is why the staged folders below
  // are the root followed by the configured path.
  installEnv.insert("DESTDIR", scratch_.filePath("root"));
  install.setProcessEnvironment(installEnv);
  install.start("cmake", {"--install", QUILLET_BUILD_TREE, "--component", "badges"});
  ASSERT_TRUE(install.waitForFinished(60000) && install.exitCode() == 0) << install.readAllStandardError().toStdString();
  const QString staged = scratch_.filePath("root") + QStringLiteral(QUILLET_NAUTILUS_EXTENSION_DIR);
  ASSERT_TRUE(QFile::exists(staged + "/libquillet-badges.so"));
  const QString icons = scratch_.filePath("root") + QStringLiteral(QUILLET_INSTALL_PREFIX "/share");
  ASSERT_TRUE(QFile::exists(icons + "/icons/hicolor/scalable/emblems/emblem-quillet.svg"));

  const QString a = scratch_.filePath("files/a.txt"), b = scratch_.filePath("files/b.txt");
  test::writeFile(a, "a");
  test::writeFile(b, "b");
  // Only a is listed, so the first round covers both answers: a has a badge, b has none.
  writeList({a});

  QProcessEnvironment env = session_->environment();
  env.insert("HOME", scratch_.filePath("home"));
  env.insert("XDG_CONFIG_HOME", scratch_.filePath("config"));
  env.insert("XDG_DATA_HOME", scratch_.filePath("data"));
  env.insert("XDG_CACHE_HOME", scratch_.filePath("cache"));
  env.insert("XDG_RUNTIME_DIR", scratch_.filePath("runtime"));
  // Setting this variable replaces the default search path, so the system folders are named again
  // after the staged icons.
  env.insert("XDG_DATA_DIRS", icons + ":/usr/local/share:/usr/share");
  env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
  env.insert("GDK_BACKEND", "x11");
  env.insert("GSK_RENDERER", "cairo");
  env.insert("NO_AT_BRIDGE", "1");
  // GLib drops debug messages by default unless their domain is named here.
  env.insert("G_MESSAGES_DEBUG", "quillet-badges");
  nautilus_ = std::make_unique<QProcess>();
  nautilus_->setProcessEnvironment(env);
  nautilus_->setProcessChannelMode(QProcess::MergedChannels);
  nautilus_->setStandardOutputFile(scratch_.filePath("nautilus.log"));
  // The word "sh" after the script is its $0, so the staged folder is $1, the system folder $2 and
  // the folder to show $3. The private mount ends with the namespace. Because unshare and the
  // shell each replace themselves by exec, the process that TearDown kills is Nautilus itself.
  nautilus_->start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                               "mount --bind \"$1\" \"$2\" && exec nautilus --new-window \"$3\"", "sh", staged,
                               QStringLiteral(QUILLET_NAUTILUS_EXTENSION_DIR), scratch_.filePath("files")});
  ASSERT_TRUE(nautilus_->waitForStarted());

  // The logged path is the system one although the file is staged, because the bind mount makes it
  // appear there.
  ASSERT_TRUE(waitForLog(QStringLiteral("Quillet Finder Sync Extension -- launched from " QUILLET_NAUTILUS_EXTENSION_DIR
                                        "/libquillet-badges.so")))
      << log().toStdString();
  EXPECT_FALSE(log().contains(QStringLiteral("Coulnd't load finder sync badge image"))) << log().toStdString();
  ASSERT_TRUE(waitForLog(request(a, "Quilleted"))) << log().toStdString();
  ASSERT_TRUE(waitForLog(request(b, "no badge"))) << log().toStdString();

  // The application moves the note: a new list, then its signal. Nautilus asks about both again.
  const int before = log().size();
  writeList({b});
  QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(DistributedCenter::kObjectPath),
                                                   QLatin1String(DistributedCenter::kInterface),
                                                   QLatin1String(DistributedCenter::kMember));
  signal << QStringLiteral("QuilletChangedNote");
  // The connection is looked up by the name that startBus gave it, on the bus whose address
  // Nautilus received.
  ASSERT_TRUE(QDBusConnection(QStringLiteral("badges")).send(signal));
  // The answers have swapped: b gains the badge and a loses it, so an addition and a removal are
  // both checked.
  EXPECT_TRUE(waitForLog(request(b, "Quilleted"), before)) << log().toStdString();
  EXPECT_TRUE(waitForLog(request(a, "no badge"), before)) << log().toStdString();
}

}  // namespace
}  // namespace quillet
