// Toggling a list over a 1,000-line selection, and Return at the end of a 10,000-line note, on the
// real editor view (offscreen, never shown). Figures are in milliseconds per operation.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "notewindow/CustomTextView.h"
#include "notewindow/TextProcessor.h"
#include "notewindow/ThemeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "store/PreferencesManager.h"
#include "support/QtBenchMain.h"

namespace quillet {
namespace {

struct Editor {
  QTemporaryDir folder;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("bench.textengine"), folder.path()};
  PreferencesManager preferences{defaults, center};
  ScopedShared<PreferencesManager> sharedPreferences{preferences};
  ThemeManager themes{preferences, center, QStringLiteral("NoThemeList")};
  ScopedShared<ThemeManager> sharedThemes{themes};
  CustomTextView view;
  TextProcessor processor;

  explicit Editor(int lines) {
    view.resize(480, 320);
    processor.setTextView(&view);
    QString text;
    for (int i = 0; i < lines; ++i) {
      text += QStringLiteral("• line number %1 of the note").arg(i);
      if (i + 1 < lines) text += QLatin1Char('\n');
    }
    view.setAttributedString(AttributedString(text, view.typingAttributes()));
  }
};

void BM_ToggleBulletsOver1000Lines(benchmark::State& state) {
  Editor editor(1000);
  for (auto _ : state) {
    editor.view.setSelectedRange({0, editor.view.length()});
    editor.processor.toggleBulletList();
  }
  benchmark::DoNotOptimize(editor.view.length());
}
BENCHMARK(BM_ToggleBulletsOver1000Lines)->Unit(benchmark::kMillisecond);

// Run at 100 and 10,000 lines: equal figures show that Return reads only the line it ended.
void BM_ReturnAtEndOfNote(benchmark::State& state) {
  Editor editor(int(state.range(0)));
  const AttributedString original = editor.view.attributedString();
  for (auto _ : state) {
    editor.view.moveToEndOfDocument();
    editor.view.insertNewline();  // the line break, then the bullet of the new line
    state.PauseTiming();
    // Undo both edits so that every round starts from the same note.
    editor.view.undo();
    editor.view.undo();
    state.ResumeTiming();
  }
  if (!(editor.view.attributedString() == original)) state.SkipWithError("undo did not restore the note");
}
BENCHMARK(BM_ReturnAtEndOfNote)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) { return quillet::bench::runQtBenchmarks(argc, argv); }
