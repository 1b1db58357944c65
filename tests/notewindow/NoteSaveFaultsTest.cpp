// Fault injection through the note window's real save path: typing into a note while the file system
// fails at one step of the save, or while the disk is full. Whatever fails, the note file on disk is
// never torn: it reads whole, as the text before the keystroke or the text after it.
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <unistd.h>

#include "notewindow/NoteEditorFixture.h"
#include "support/FaultyFileSystem.h"

namespace quillet::test {
namespace {

const QString kOld = QStringLiteral("old text that must survive");

// The note file as the reader finds it: its text when it reads whole, else a description of the fault.
QString readWhole(const QString& path) {
  RTFD::ReadError error = RTFD::ReadError::None;
  QString description;
  QString damage;
  const std::optional<AttributedString> text = RTFD::read(path, &error, &description, &damage);
  if (!text) return QStringLiteral("<unreadable: %1>").arg(description);
  if (!damage.isEmpty()) return QStringLiteral("<damaged: %1>").arg(damage);
  return text->string();
}

// Entries beside the note file: what a failed save left behind.
QStringList leftovers(const QString& path) {
  QStringList names = QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.removeAll(QFileInfo(path).fileName());
  return names;
}

class NoteSaveFaultsTest : public NoteEditorFixture {
 protected:
  enum class Form { SingleFile, Package };

  // The application note of kApp holding kOld in `form`, shown with the caret at its end.
  QString showNoteAs(Form form) {
    const QString app = QLatin1String(kApp);
    if (!note_) note_ = makeNote(app, app, kOld);
    h.preferences.savePrefferedMode(false, app);
    front(QStringLiteral("org.example.Elsewhere"));
    const QString path = noteFile(app, app);
    const bool written = form == Form::Package ? RTFD::write(path, AttributedString(kOld))
                                               : RTFD::writeRTF(path, AttributedString(kOld));
    EXPECT_TRUE(written);
    EXPECT_EQ(QFileInfo(path).isDir(), form == Form::Package);
    front(app);
    EXPECT_EQ(text().string(), kOld);
    QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
    return path;
  }

 private:
  std::shared_ptr<Quillet> note_;
};

// Every system call of a save fails in turn, for a note's first save (a single file becomes a package)
// and for a later one (the package's text is replaced in place).
TEST_F(NoteSaveFaultsTest, AFailureAtAnyStepOfASaveLeavesTheOldOrTheNewText) {
  std::set<std::string> failedSteps;
  for (const Form form : {Form::SingleFile, Form::Package}) {
    SCOPED_TRACE(form == Form::SingleFile ? "first save of a single file" : "save of a package");
    bool saved = false;
    for (int failAt = 1; !saved && failAt < 100; ++failAt) {
      SCOPED_TRACE(failAt);
      const QString path = showNoteAs(form);
      FaultyFileSystem fs;
      fs.failAt = failAt;
      {
        ScopedFileSystem scope(fs);
        type(QStringLiteral("!"));
      }
      SCOPED_TRACE(fs.failedStep);
      EXPECT_EQ(text().string(), kOld + QStringLiteral("!")) << "the typed text stays in the editor";
      const QString onDisk = readWhole(path);
      EXPECT_TRUE(onDisk == kOld || onDisk == kOld + QStringLiteral("!")) << onDisk.toStdString();
      EXPECT_EQ(leftovers(path), QStringList());
      saved = fs.ranOut();
      if (saved) {
        EXPECT_EQ(onDisk, kOld + QStringLiteral("!"));
      } else {
        failedSteps.insert(fs.failedStep);
      }
    }
    EXPECT_TRUE(saved) << "a save with no failing step was never reached";
  }
  for (const char* step : {"create temporary folder", "create temporary file", "write temporary file", "sync file",
                           "rename", "sync folder"}) {
    EXPECT_TRUE(failedSteps.count(step)) << "no save failed at: " << step;
  }
}

// A tmpfs of a few pages mounted over `folder`, in a mount namespace of this thread's own so that
// nothing outside the test ever sees it. Where mounting is refused (no CAP_SYS_ADMIN), `refusal` says why.
class SmallDisk {
 public:
  SmallDisk(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
    const std::string options = "size=" + std::to_string(kib) + "k,nr_inodes=256,mode=0700";
    if (::unshare(CLONE_NEWNS) != 0) {
      refuse("cannot make a mount namespace of its own");
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      refuse("cannot make / private");
    } else if (::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      refuse("cannot mount a small tmpfs");
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

  // Takes every free byte; true when the disk ended full.
  bool fill() {
    const int fd = ::open((folder_ + "/.filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == ssize_t(size)) {
      }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }
  void makeRoom() { ::unlink((folder_ + "/.filler").constData()); }

  std::string refusal;

 private:
  void refuse(const char* what) { refusal = std::string(what) + ": " + std::strerror(errno); }

  QByteArray folder_;
  bool mounted_ = false;
};

// Typing into a note on a full disk never tears the note file, in either of its forms; once there is
// room again, the next keystroke saves the whole text.
TEST_F(NoteSaveFaultsTest, TypingOnAFullDiskNeverTearsTheNoteFile) {
  const QString quillets = URLProvider::quilletStorageURL().toLocalFile();
  ASSERT_TRUE(QDir().mkpath(quillets));
  SmallDisk disk(quillets, 256);
  if (!disk.mounted()) GTEST_SKIP() << disk.refusal << " (the full-disk test needs CAP_SYS_ADMIN)";

  for (const Form form : {Form::SingleFile, Form::Package}) {
    SCOPED_TRACE(form == Form::SingleFile ? "a single file" : "a package");
    const QString path = showNoteAs(form);
    ASSERT_TRUE(disk.fill());
    LogCapture logs;
    for (const QString& keys : {QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral(" more words")}) {
      type(keys);
      EXPECT_EQ(readWhole(path), kOld) << "the old text stays whole";
      EXPECT_EQ(leftovers(path), QStringList());
    }
    EXPECT_TRUE(logs.contains("could not save"));
    const QString typed = text().string();
    EXPECT_EQ(typed, kOld + QStringLiteral("abc more words"));
    disk.makeRoom();
    type(QStringLiteral("."));
    EXPECT_EQ(readWhole(path), typed + QStringLiteral("."));
  }
}

}  // namespace
}  // namespace quillet::test
