#include "platform/scripting/ShellScriptController.h"

#include <QFileInfo>
#include <QPlainTextEdit>

#include "platform/foundation/OperationQueue.h"
#include "platform/scripting/ShellScriptView.h"

namespace quillet {

// One run on the worker thread; it hands its output to the main thread and goes.
class ShellScriptController::Run : public Operation {
 public:
  Run(ShellScriptController* controller, quint64 number, QString path, RunningApplication app,
      std::unique_ptr<ScriptCopy> copy)
      : controller_(controller), number_(number), path_(std::move(path)), app_(std::move(app)), copy_(std::move(copy)) {}

  void main() override {
    if (isCancelled()) return;
    const ScriptOutput output = controller_->runner_.run(path_, app_, [this] { return isCancelled(); });
    // Queued on the controller: if it is gone by then, so is the call.
    QMetaObject::invokeMethod(
        controller_, [controller = controller_, number = number_, output] { controller->runEnded(number, output); },
        Qt::QueuedConnection);
  }

 private:
  ShellScriptController* controller_;
  quint64 number_;
  QString path_;
  RunningApplication app_;
  std::unique_ptr<ScriptCopy> copy_;  // the text that runs, when it is not the script's file
};

ShellScriptController::ShellScriptController(ScriptRunner& runner, QString shell, QObject* parent)
    : QObject(parent), runner_(runner), shell_(std::move(shell)) {}

ShellScriptController::~ShellScriptController() {
  if (!queue_) return;
  queue_->cancelAllOperations();
  queue_.reset();
}

QString ShellScriptController::viewSource() const { return scriptView_ ? scriptView_->source() : QString(); }

void ShellScriptController::setScript(std::optional<ShellScript> script) {
  const QString before = script_ ? script_->path() : QString();
  const bool sameFile = script && !before.isEmpty() && script->path() == before;
  // A run belongs to its script; the same file saved anew keeps its run.
  if (!sameFile) stopScript();
  // Text the view already shows (the file was just saved from it) keeps its cursor and undo history.
  const bool shown = sameFile && scriptView_ && scriptView_->source() == script->source();
  script_ = std::move(script);
  if (scriptView_ && !shown) scriptView_->setSource(script_ ? script_->source() : QString());
}

void ShellScriptController::setState(ScriptState state) {
  if (state == state_) return;
  state_ = state;
  emit scriptStateChanged();
}

void ShellScriptController::showResult(const QString& text) {
  if (resultView_) resultView_->setPlainText(text);
}

SyntaxCheck ShellScriptController::compileScript() {
  const QString name = script_ ? QFileInfo(script_->path()).fileName() : QString();
  const SyntaxCheck check = ShellScript::check(shell_, viewSource(), name);
  if (check.ok) {
    showResult(QStringLiteral("No syntax errors."));
  } else if (check.line > 0) {
    showResult(QStringLiteral("Line %1: %2").arg(check.line).arg(check.message));
    if (scriptView_) scriptView_->showErrorLine(check.line);
  } else {
    showResult(check.message);
  }
  return check;
}

void ShellScriptController::runScript(const RunningApplication& app) {
  if (!script_ || state_ != ScriptState::stopped) return;
  const QString source = viewSource();
  QString path = script_->path();
  std::unique_ptr<ScriptCopy> copy;
  // Edited text runs from a private copy: the script's file keeps what was saved.
  if (path.isEmpty() || source != script_->source()) {
    QString error;
    copy = ShellScript::temporaryCopy(source, QFileInfo(path).fileName(), &error);
    if (!copy) {
      showResult(QStringLiteral("The script cannot run: %1.").arg(error));
      return;
    }
    path = copy->path;
  }
  if (!queue_) queue_ = std::make_unique<OperationQueue>();
  running_ = std::make_shared<Run>(this, ++runCount_, path, app, std::move(copy));
  queue_->addOperation(running_);
  showResult(QString());
  setState(ScriptState::running);
}

void ShellScriptController::stopScript() {
  if (state_ != ScriptState::running) return;
  // The runner ends the script's process group; what it printed is dropped.
  running_->cancel();
  running_.reset();
  showResult(QStringLiteral("Stopped."));
  setState(ScriptState::stopped);
}

void ShellScriptController::runEnded(quint64 run, const ScriptOutput& output) {
  if (run != runCount_ || state_ != ScriptState::running) return;  // stopped or replaced since
  running_.reset();
  showResult(describe(output));
  setState(ScriptState::stopped);
}

std::size_t ShellScriptController::pendingRuns() const { return queue_ ? queue_->operationCount() : 0; }

QString ShellScriptController::describe(const ScriptOutput& output) {
  if (output.stopped) return QStringLiteral("Stopped.");
  const auto shown = [](const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes.left(kShownOutput));
    if (bytes.size() > kShownOutput) text += QStringLiteral("\n[the rest of the output is not shown]");
    return text;
  };
  // The runner says how long the script was given.
  if (output.timedOut) return shown(output.standardError);
  const QString out = shown(output.standardOutput);
  const QString err = shown(output.standardError);
  if (out.isEmpty() && err.isEmpty()) return QStringLiteral("The script printed nothing.");
  if (err.isEmpty()) return out;
  return out + (out.isEmpty() || out.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
         QStringLiteral("Error output:\n") + err;
}

}  // namespace quillet
