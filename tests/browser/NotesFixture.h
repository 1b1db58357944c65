/*
 * Runs the Notes tab over a store and a notes folder on disk, with a fake workspace, so that tests
 * can click and type in the window and then compare the table, the store and the files. SetUp()
 * starts from an empty store and builds the manager. Helpers that reach the list, editor or table
 * go through tab_ and need showTab() first; those for stored notes and files work without it.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>

#include "browser/NoteCell.h"
#include "browser/NotesTableViewController.h"
#include "browser/NotesTextViewController.h"
#include "browser/NotesViewController.h"
#include "notewindow/CustomTextView.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"
#include "store/RecordStore.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"
#include "widgets/CellTextField.h"
#include "widgets/DeletableTableView.h"

namespace quillet::test {

// A disk with no room: nothing new can be created, so no save gets through.
class FullDisk : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    // Only calls that may create a file fail; opening an existing one without O_CREAT still works,
    // so notes already on disk stay readable.
    if (flags & O_CREAT) return fail();
    return FileSystem::open(path, flags, mode);
  }
  int mkdir(const char*, mode_t) override { return fail(); }

 private:
  // Fails as the system calls do, with -1 and the reason in errno, so callers take their ordinary
  // error path.
  static int fail() {
    errno = ENOSPC;
    return -1;
  }
};

// The Notes tab on the test's own store, notes folder and notification center, shown in a window.
class NotesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString db = URLProvider::databaseFileURL().toLocalFile();
    // SQLite keeps its write-ahead log and shared memory beside the database. All three go before
    // the store is opened, so no log of an earlier test is left beside a new database.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(db + QLatin1String(suffix));
    QDir(URLProvider::noteStorageURL().toLocalFile()).removeRecursively();
    NoteManager::Collaborators c;
    c.store = RecordStore::open();
    c.defaults = &defaults_;
    c.center = &center_;
    manager_ = std::make_unique<NoteManager>(c);
  }
  void TearDown() override {
    // The tab was built on the manager and the center, so it goes while both still exist.
    tab_.reset();
    store()->clearWriteFailureForTesting();
  }

  // Shows the tab and lets it select its first note.
  void showTab() {
    tab_ = std::make_unique<NotesViewController>(*manager_, center_);
    tab_->resize(720, 400);
    tab_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab_.get()));
    QTest::qWait(20);
  }
  std::shared_ptr<Note> addNote(const QString& name, const QString& text = {}) {
    auto note = manager_->createNoteWithName(name);
    // The text goes straight to the note's file, past the editor, so it has to be there before the
    // note is shown.
    if (!text.isEmpty()) RTFD::write(pathOf(name), AttributedString(text));
    return note;
  }
  // Creates a note as the add button does and waits for its delayed selection.
  void createWithButton() {
    QTest::mouseClick(list()->addNoteButton(), Qt::LeftButton);
    QTest::qWait(NotesTableViewController::kSelectNewNoteDelayMs + 100);
  }

  NotesTableViewController* list() const { return tab_->notesTableViewController(); }
  NotesTextViewController* editor() const { return tab_->notesTextViewController(); }
  DeletableTableView* table() const { return list()->notesTableView(); }
  CustomTextView* textView() const { return editor()->noteTextView(); }
  CellTextField* fieldOf(int row) const {
    NoteCell* cell = list()->cellAtRow(row);
    return cell ? cell->textField() : nullptr;
  }
  QStringList shownNames() const {
    QStringList names;
    // Only rows with cells are listed, so a note scrolled out of view is missing here;
    // storedNames() reads the store instead.
    for (int row : table()->availableRows()) names << fieldOf(row)->text();
    return names;
  }
  // The result is dereferenced unchecked: the manager must have a path for this name.
  QString pathOf(const QString& name) const { return *manager_->notePath(name); }
  QString textOfFile(const QString& name) const {
    const auto text = RTFD::read(pathOf(name));
    // The marker tells a file that cannot be read from one whose text is empty.
    return text ? text->string() : QStringLiteral("<unreadable>");
  }
  std::shared_ptr<ObjectStore> store() const { return RecordStore::open(); }
  std::vector<std::shared_ptr<Note>> stored() const { return store()->objects<Note>(); }
  QStringList storedNames() const {
    QStringList names;
    for (const auto& note : stored()) names << note->name();
    return names;
  }
  QStringList filesInNotesFolder() const {
    return QDir(manager_->notesFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  }
  void renameRow(int row, const QString& typed) {
    CellTextField* field = fieldOf(row);
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
    ASSERT_TRUE(field->isEditing());
    field->selectAll();
    // keyClicks() with an empty string sends no key and would leave the selected old name in
    // place; Backspace clears it.
    if (typed.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, typed);
    }
    QTest::keyClick(field, Qt::Key_Return);
  }

  // Members are destroyed in reverse order: the tab before the manager, and both before the center
  // and defaults they point to. config_ comes first because defaults_ takes its path.
  QTemporaryDir config_;
  UserDefaults defaults_{QStringLiteral("com.quilletapp.Quillet"), config_.path()};
  NotificationCenter center_;
  FakeWorkspace workspace_;
  ScopedShared<Workspace> scopedWorkspace_{workspace_};
  std::unique_ptr<NoteManager> manager_;
  std::unique_ptr<NotesViewController> tab_;
};

}  // namespace quillet::test
