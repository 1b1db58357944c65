#pragma once

// The whole note window core on temporary storage: the store, the note files and the badge list
// of this test process, the note controller with its note view, and a stand-in for the note
// window controller, registered in the order the window builds them.

#include <QDir>
#include <fcntl.h>
#include <QFileInfo>
#include <QTest>
#include <memory>

#include "notewindow/CustomTextView.h"
#include "notewindow/NoteContextFixture.h"
#include "notewindow/PendingNoteTexts.h"
#include "notewindow/QuilletController.h"
#include "notewindow/QuilletView.h"
#include "notewindow/TitleView.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "platform/fake/FakeWorkspace.h"
#include "shell/SettingsMenuController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/text/RTFD.h"
#include "platform/text/RTFWriter.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/RTFFileManager.h"
#include "store/RecordTestSupport.h"

namespace quillet::test {

class NoteEditorFixture : public NoteContextFixture {
 protected:
  static constexpr const char* kApp = "org.example.Editor";

  NoteEditorFixture() {
    removeDefaultStore();
    QDir(URLProvider::quilletStorageURL().toLocalFile()).removeRecursively();
    h.installApp(QLatin1String(kApp));
    QuilletManager::Collaborators c;
    c.sharedDefaults = &groupDefaults;
    c.distributedCenter = &distributed;
    c.notificationCenter = &h.center;
    c.applicationRegistry = &h.registry;
    c.fileManager = &files;
    c.preferences = &h.preferences;
    manager = std::make_unique<QuilletManager>(c);
    sharedManager = std::make_unique<ScopedShared<QuilletManager>>(*manager);
    // Registered before the controller, so nested posts are logged in the order they happen.
    log = std::make_unique<RecordingObserver>(
        h.center, QStringList{"ContextChanged", "AppModeEntered", "DocModeEntered", "HasNote", "HasNoNote",
                              "SwitchToAppMode", "SwitchToDocMode", "QuilletAdded", "AppNoteCreated",
                              "DocNoteCreated", "QuilletDeleted", "AppNoteDeleted", "DocNoteDeleted",
                              "QuilletTextChanged", "ShouldCreateNewQuillet", "ShouldDeleteQuillet"});
    controller = std::make_unique<QuilletController>(h.center, makeMenu());
    view = std::make_unique<QuilletView>(h.center);
    view->resize(250, 250);
    view->show();
    view->applyTheme();
    controller->setNoteView(view.get());
  }
  ~NoteEditorFixture() override {
    controller.reset();
    view.reset();
  }

  // The posts among `names` since the last clear, in the order they happened.
  QStringList posted(const QStringList& names) const {
    QStringList out;
    for (const QString& n : log->names()) {
      if (names.contains(n)) out << n;
    }
    return out;
  }

  // A settings menu over the test's own preferences, themes and workspace.
  std::unique_ptr<SettingsMenuController> makeMenu() {
    SettingsMenuController::Collaborators menu;
    menu.preferences = &h.preferences;
    menu.themeManager = &themes;
    menu.center = &h.center;
    menu.workspace = &desktop;
    menu.currentContext = [this] { return h.observer.currentContext(); };
    menu.quit = [] {};
    return std::make_unique<SettingsMenuController>(menu);
  }

  CustomTextView& text() { return *view->textView(); }
  // The note window's status line: empty while hidden.
  QString status() const {
    const QLabel* label = view->titleView()->statusLabel();
    return label->isVisibleTo(view.get()) ? label->text() : QString();
  }
  TitleView& title() { return *view->titleView(); }
  QuilletTextViewController& editor() { return controller->textViewController(); }

  QString noteFile(const QString& app, const QString& doc) const {
    return files.fileURLFor(app, doc).value_or(QUrl()).toLocalFile();
  }
  QString fileText(const QString& path) const { return RTFD::plainTextOfFile(path); }
  std::shared_ptr<Quillet> makeNote(const QString& app, const QString& doc, const QString& content) {
    auto note = manager->createNote(app, doc, AttributedString(content));
    EXPECT_TRUE(note && note->isStored());
    return note;
  }
  int noteCount() const { return int(manager->quillets(QuilletManager::Scope::WholeStore).size()); }
  int badgeCount(const QUrl& url) const { return int(manager->finderNoteURLs().count(url)); }
  void type(const QString& s) { QTest::keyClicks(&text(), s); }
  void eraseAll() {
    QTest::keyClick(&text(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&text(), Qt::Key_Backspace);
  }

  UserDefaults groupDefaults{QLatin1String(QuilletManager::suiteName), h.dir.filePath("group")};
  FakeDistributedCenter distributed;
  FakeWorkspace desktop;
  RTFFileManager files{[](const AttributedString& s) { return std::optional<QByteArray>(RTFWriter::write(s)); }};
  ScopedShared<RTFFileManager> sharedFiles{files};
  // Retried far more often than in the application, so a test can wait for a retry.
  PendingNoteTexts pendingTexts{h.center, 20};
  ScopedShared<PendingNoteTexts> sharedPendingTexts{pendingTexts};
  std::unique_ptr<QuilletManager> manager;
  std::unique_ptr<ScopedShared<QuilletManager>> sharedManager;
  std::unique_ptr<RecordingObserver> log;
  std::unique_ptr<QuilletController> controller;
  std::unique_ptr<QuilletView> view;
};

// Counts the note packages written (each is made as one new folder) and can fail the writes as a
// full disk does: no file can be created.
class CountingFileSystem : public FileSystem {
 public:
  // A package write ends with one rename into the package's place or into one of its members.
  int rename(const char* from, const char* to) override {
    const int rc = FileSystem::rename(from, to);
    if (rc == 0) countIfPackage(to);
    return rc;
  }
  int renameExchange(const char* a, const char* b) override {
    const int rc = FileSystem::renameExchange(a, b);
    if (rc == 0) countIfPackage(b);
    return rc;
  }
  void countIfPackage(const char* to) {
    const QString target = QString::fromLocal8Bit(to);
    if (target.endsWith(QLatin1String(".rtfd")) || target.contains(QLatin1String(".rtfd/"))) ++packageWrites;
  }
  int open(const char* path, int flags, mode_t mode) override {
    if (failWith && (flags & O_CREAT)) {
      errno = failWith;
      return -1;
    }
    return FileSystem::open(path, flags, mode);
  }
  int failWith = 0;
  int packageWrites = 0;
};

}  // namespace quillet::test
