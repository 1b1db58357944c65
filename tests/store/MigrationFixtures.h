#pragma once

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ObjectStore.h"
#include "store/Note.h"
#include "store/NoteFileAccess.h"
#include "store/RecordStore.h"
#include "store/RecordTestSupport.h"
#include "store/Task.h"
#include "store/TaskList.h"
#include "store/URLProvider.h"

namespace quillet::test {

inline QString pathOf(const QUrl& url) {
  QString p = url.toLocalFile();
  return p.endsWith(QLatin1Char('/')) ? p.chopped(1) : p;
}

// Every file below `folder`, relative to it, with its bytes: a picture of a folder to compare.
inline std::map<QString, QByteArray> tree(const QString& folder) {
  std::map<QString, QByteArray> out;
  const QDir root(folder);
  const std::function<void(const QString&)> walk = [&](const QString& dir) {
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const QString rel = root.relativeFilePath(e.absoluteFilePath());
      if (e.isSymLink()) out[rel] = "-> " + e.symLinkTarget().toUtf8();
      else if (e.isDir()) {
        out[rel + QLatin1Char('/')] = QByteArray();
        walk(e.absoluteFilePath());
      } else out[rel] = readFile(e.absoluteFilePath());
    }
  };
  walk(folder);
  return out;
}

// The older editions' folders under the test's home, the storage folder and a defaults domain
// of the test's own, all empty at the start of every test; the real note-file layout with the
// fake rich-text reader.
class MigrationTest : public ::testing::Test {
 protected:
  MigrationTest() : scopedAccess_(access_) { access_.readRichTextFile = FakeNoteFiles::readFakeRichText; }

  void SetUp() override {
    QDir(QDir::homePath() + QStringLiteral("/Library")).removeRecursively();
    QDir(pathOf(URLProvider::appStorageURL())).removeRecursively();
    configFolder_ = configDir() + QStringLiteral("/migration");
    QDir(configFolder_).removeRecursively();
    QDir().mkpath(configFolder_);
    defaults_ = std::make_unique<UserDefaults>(QLatin1String(UserDefaults::kStandardDomain), configFolder_);
  }

  static std::shared_ptr<ObjectStore> storeAt(const QUrl& file) {
    QDir().mkpath(QFileInfo(file.toLocalFile()).absolutePath());
    return RecordStore::open(file.toLocalFile());
  }
  static void put(const QString& path, const QByteArray& bytes) { FakeNoteFiles::put(path, bytes); }

  static std::shared_ptr<Note> note(const QString& id, const QString& name, const QString& filePath) {
    auto n = std::make_shared<Note>();
    n->setId(id);
    n->setName(name);
    n->setFilePath(filePath);
    n->setCreationDate(QDateTime::fromSecsSinceEpoch(1500000000));
    return n;
  }
  static std::shared_ptr<Task> task(const QString& id, const QString& title, bool done = false) {
    auto t = std::make_shared<Task>();
    t->setId(id);
    t->setTitle(title);
    t->setIsComplete(done);
    return t;
  }

  QString configFolder_;
  std::unique_ptr<UserDefaults> defaults_;

 private:
  NoteFileAccess access_;
  ScopedShared<NoteFileAccess> scopedAccess_;
};

// Fails every rename whose destination path contains `marker`, as a full disk or a crash would.
class FailingRename : public FileSystem {
 public:
  explicit FailingRename(QByteArray marker, int error = EIO) : marker_(std::move(marker)), error_(error) {}
  int rename(const char* from, const char* to) override {
    if (QByteArray(to).contains(marker_) || (error_ == EXDEV && QByteArray(from).contains(marker_))) {
      errno = error_;
      return -1;
    }
    return FileSystem::rename(from, to);
  }

 private:
  QByteArray marker_;
  int error_;
};

}  // namespace quillet::test
