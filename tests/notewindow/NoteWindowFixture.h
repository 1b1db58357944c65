#pragma once

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "notewindow/PopoverArrowView.h"
#include "notewindow/QuilletWindow.h"
#include "notewindow/QuilletWindowController.h"
#include "shell/ShellHarness.h"

namespace quillet::test {

// A note window and its controller over the shell harness; the status item sits at `anchor`, the
// stored notes are the "app|doc" strings in `notes`, the desktop is one 1280 x 800 screen.
class NoteWindowFixture : public ::testing::Test {
 protected:
  static constexpr QRectF kScreen{0, 0, 1280, 800};

  NoteWindowFixture() {
    window = std::make_unique<QuilletWindow>(QuilletWindow::Collaborators{
        &h.preferences, &h.defaults, [this] { return anchor; }, [] { return QList<QRectF>{kScreen}; }});
    QuilletWindowController::Collaborators c;
    c.preferences = &h.preferences;
    c.center = &h.center;
    c.defaults = &h.defaults;
    c.currentContext = [this] { return h.observer.currentContext(); };
    c.hasNoteFor = [this](const QString& app, const QString& doc) { return notes.contains(app + "|" + doc); };
    c.content.themeManager = &h.themes;
    c.screens = [] { return QList<QRectF>{kScreen}; };
    controller = std::make_unique<QuilletWindowController>(*window, std::move(c));
  }
  QuilletWindowContentView& content() { return controller->contentView(); }
  QString storedOrigin() { return h.defaults.stringForKey(QuilletWindow::DefaultsKeys::WindowOrigin).value_or("none"); }
  void doubleClickBackground() {
    QTest::mouseDClick(content().noteView(), Qt::LeftButton, {}, QPoint(30, 4));
  }

  ShellHarness h;
  QRectF anchor{1000, 0, 22, 22};
  QStringList notes;  // "app|doc" of the stored notes
  std::unique_ptr<QuilletWindow> window;
  std::unique_ptr<QuilletWindowController> controller;
};

}  // namespace quillet::test
