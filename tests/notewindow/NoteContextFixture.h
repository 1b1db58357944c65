#pragma once

// The note window's parts over a context observer driven by the fake frontmost-application source:
// applications come to the front when the test says so, and their documents come from canned
// retrieval-script output. Preferences and themes are the test's own, installed as the shared ones.

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "notewindow/ThemeManager.h"
#include "platform/foundation/Shared.h"

namespace quillet::test {

class NoteContextFixture : public ::testing::Test {
 protected:
  NoteContextFixture() {
    h.preferences.setDefaultFontName(QStringLiteral("Helvetica"));
    h.preferences.setDefaultFontSize(14);
    themes.setCurrentTheme(QLTheme::purpleTheme());
  }

  // Brings an application to the front; with `doc`, its retrieval script reports that document.
  void front(const QString& app, const QString& doc = {}) {
    if (!doc.isEmpty()) h.addScript(app, doc.toUtf8() + "\n");
    h.workspace.activate(app, ++pid_);
    if (!doc.isEmpty()) h.waitForRetrievals();
  }

  ContextHarness h;
  ScopedShared<ContextObserver> sharedObserver{h.observer};
  ScopedShared<PreferencesManager> sharedPreferences{h.preferences};
  ThemeManager themes{h.preferences, h.center};
  ScopedShared<ThemeManager> sharedThemes{themes};

 private:
  qint64 pid_ = 100;
};

}  // namespace quillet::test
