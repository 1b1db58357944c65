/*
 * Shows the tab widget, sends it simulated mouse events and reads back what its two tables and its
 * text view hold as plain strings. showTab() has to run first: `tab` is null until then, and the
 * accessors and row lists go through it. The click helpers aim at a row's centre and then call
 * settle(), so a test can read the result on its next line.
 */
#pragma once

// The Quillets tab beside the note window, on one notification center and the test's own store,
// note files, installed applications and desktop.

#include <QApplication>
#include <QTest>
#include <memory>

#include "browser/AppCell.h"
#include "browser/DocCell.h"
#include "browser/QuilletsAppTableViewController.h"
#include "browser/QuilletsDocTableViewController.h"
#include "browser/QuilletsViewController.h"
#include "context/ContextHarness.h"
#include "notewindow/NoteEditorFixture.h"
#include "notewindow/QuilletTextViewController.h"
#include "platform/foundation/Shared.h"
#include "store/QuilletsSearchController.h"
#include "widgets/CellTextField.h"
#include "widgets/ConfirmDeleteViewController.h"
#include "widgets/DeletableTableView.h"

namespace quillet::test {

class QuilletsFixture : public NoteEditorFixture {
 protected:
  QuilletsFixture() {
    for (const char* id : {"org.example.A", "org.example.B", "org.example.C"}) h.installApp(QLatin1String(id));
  }
  // The tab goes while the shared registry and workspace still exist; members are destroyed only
  // after this body, the base class after them.
  ~QuilletsFixture() override { tab.reset(); }

  // Shows the tab as the browser does, and lets its first selection happen.
  void showTab() {
    tab = std::make_unique<QuilletsViewController>(*manager, h.center);
    tab->resize(720, 425);
    tab->show();
    settle();
  }
  static void settle() {
    // One round can queue work for the next. No time is waited, so a timer with a real delay may
    // still be pending afterwards.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  QuilletsAppTableViewController& apps() { return *tab->appsTableViewController(); }
  QuilletsDocTableViewController& docs() { return *tab->docsTableViewController(); }
  QuilletTextViewController& browserEditor() { return *tab->noteTextViewController(); }
  DeletableTableView& appsTable() { return *apps().appsTableView(); }
  DeletableTableView& docsTable() { return *docs().docsTableView(); }

  QStringList appRows() {
    QStringList ids;
    for (const App& app : apps().apps()) ids << app.bundleID;
    return ids;
  }
  QStringList docRows() {
    QStringList ids;
    for (const auto& note : docs().quillets()) ids << note->docID();
    return ids;
  }
  // The placeholder tells a hidden text view from a visible, empty one.
  QString shownText() { return tab->noteTextView()->isVisible() ? tab->noteTextView()->string() : QStringLiteral("(none)"); }
  // The centre of a row of a table, in its viewport.
  static QPoint rowCenter(DeletableTableView& table, int row) {
    // visualRect() moves with scrolling, so the row must be in view for a click here to reach it.
    return table.visualRect(table.model()->index(row, 0)).center();
  }
  void clickRow(DeletableTableView& table, int row) {
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCenter(table, row));
    settle();
  }
  void doubleClickRow(DeletableTableView& table, int row) {
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, rowCenter(table, row));
    settle();
  }
  ConfirmDeleteViewController* popover() {
    // Hidden popovers are skipped: one that is closed but not yet deleted does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<ConfirmDeleteViewController*>(w); p && p->isVisible()) return p;
    return nullptr;
  }

  ScopedShared<ApplicationRegistry> sharedRegistry{h.registry};
  ScopedShared<Workspace> sharedWorkspace{desktop};
  std::unique_ptr<QuilletsViewController> tab;
};

}  // namespace quillet::test
