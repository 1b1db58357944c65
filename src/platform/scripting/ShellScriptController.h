#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/scripting/ScriptRunner.h"
#include "platform/scripting/ShellScript.h"
#include "platform/workspace/RunningApplication.h"

class QPlainTextEdit;

namespace quillet {

class OperationQueue;
class ShellScriptView;

// Drives a script editor: puts a script into its view, checks the view's text and runs it as a
// retrieval runs a script (the same runner, its environment and its time limit), on a worker
// thread of its own so that the window stays usable, and shows what came of it in the result
// view. A stopped run is ended with every process it started.
class ShellScriptController : public QObject {
  Q_OBJECT

 public:
  enum class ScriptState { stopped, running, recording };
  // At most this much of what a run printed is shown.
  static constexpr qsizetype kShownOutput = 256 * 1024;

  // `shell` checks the syntax (`shell -n`).
  ShellScriptController(ScriptRunner& runner, QString shell, QObject* parent = nullptr);
  // Ends a run and waits for its processes to be gone.
  ~ShellScriptController() override;

  ShellScriptView* scriptView() const { return scriptView_; }
  void setScriptView(ShellScriptView* view) { scriptView_ = view; }
  QPlainTextEdit* resultView() const { return resultView_; }
  void setResultView(QPlainTextEdit* view) { resultView_ = view; }

  const std::optional<ShellScript>& script() const { return script_; }
  // Shows the script's text in the view (none: an empty view) and ends the run of another script.
  void setScript(std::optional<ShellScript> script);

  ScriptState scriptState() const { return state_; }

  // Checks the view's text; the result view says what was found, and the view selects the line.
  SyntaxCheck compileScript();
  // Runs the view's text for `app`: the script's own file when the text is what it holds.
  void runScript(const RunningApplication& app);
  void stopScript();
  // Runs not yet over, also stopped ones whose processes are still being ended.
  std::size_t pendingRuns() const;

  // What the result view shows for a run.
  static QString describe(const ScriptOutput& output);

 signals:
  void scriptStateChanged();

 private:
  class Run;
  void setState(ScriptState state);
  void runEnded(quint64 run, const ScriptOutput& output);
  void showResult(const QString& text);
  QString viewSource() const;

  ScriptRunner& runner_;
  QString shell_;
  QPointer<ShellScriptView> scriptView_;
  QPointer<QPlainTextEdit> resultView_;
  std::optional<ShellScript> script_;
  ScriptState state_ = ScriptState::stopped;
  std::unique_ptr<OperationQueue> queue_;  // made at the first run
  std::shared_ptr<Run> running_;
  quint64 runCount_ = 0;
};

}  // namespace quillet
