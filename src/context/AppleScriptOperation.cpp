#include "context/AppleScriptOperation.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>

#include "platform/log/Logger.h"
#include "platform/scripting/ScriptRunner.h"

namespace quillet {
namespace {

// Refuses malformed bytes instead of letting replacement characters into an id. Stateless makes a
// sequence cut off at the end count as an error rather than wait for more input.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion happens on assignment to QString, so hasError must be asked afterwards.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

bool isLineEnd(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// A tab may stand in a file name, and the output keeps the tabs it holds; no other control
// character belongs in a document id.
bool isControl(QChar c) { return c.category() == QChar::Other_Control && c != u'\t'; }

}  // namespace

AppleScriptOperation::AppleScriptOperation(QString scriptPath, QString app, AppleScriptOperationResultObserver* observer,
                                           ScriptRunner& runner, RunningApplication window)
    : scriptPath_(std::move(scriptPath)),
      app_(std::move(app)),
      observer_(observer),
      runner_(runner),
      window_(std::move(window)) {}

void AppleScriptOperation::main() {
  if (isCancelled()) return;
  runScript();
}

// There are three outcomes: no value for bytes that are not UTF-8, an empty string for no usable
// id, or the id. "doc1\r\n" gives "doc1", while "a\nb" gives an empty string because the inner
// line feed is a control character. Spaces at the ends are kept.
std::optional<QString> AppleScriptOperation::documentIDFromOutput(const QByteArray& output) {
  auto text = strictUtf8(output);
  if (!text) return std::nullopt;
  // Text made up of line ends alone moves begin up to end and yields an empty id.
  qsizetype begin = 0, end = text->size();
  while (begin < end && isLineEnd(text->at(begin))) ++begin;
  while (end > begin && isLineEnd(text->at(end - 1))) --end;
  QString id = text->mid(begin, end - begin);
  // The id names files and folders later on: control characters and runaway output never do.
  if (id.size() > kMaxDocumentIDLength || std::any_of(id.cbegin(), id.cend(), isControl)) {
    QLOG_INFO("ignoring a document id of {} characters that is over-long or holds control characters", id.size());
    return QString();
  }
  return id;
}

std::optional<QString> AppleScriptOperation::errorFromOutput(const QByteArray& error) {
  auto text = strictUtf8(error);
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// A blocking call queued from the main thread to itself would deadlock, hence the direct call
// there.
void AppleScriptOperation::onMainThread(const std::function<void()>& report) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !observer_) return;
  if (QThread::currentThread() == app->thread()) {
    report();
    return;
  }
  // Blocking also keeps the caller's locals alive, which the report lambdas capture by reference.
  QMetaObject::invokeMethod(app, report, Qt::BlockingQueuedConnection);
}

void AppleScriptOperation::runScript() {
  // A newer request cancels this one: its script is ended at once and reports nothing, so that
  // a hanging script does not hold up the document of the window now in front.
  const ScriptOutput result = runner_.run(scriptPath_, window_, [this] { return isCancelled(); });
  if (result.stopped) {
    QLOG_DEBUG("the retrieval script {} was superseded and stopped", scriptPath_);
    return;
  }
  // An error does not end the method: a script that writes to both streams has both reported.
  if (auto error = errorFromOutput(result.standardError)) {
    onMainThread([&] { observer_->scriptGotError(*error, app_, window_); });
  }
  // Empty output is valid UTF-8, so a silent script still reports an empty id.
  auto output = documentIDFromOutput(result.standardOutput);
  if (!output) return;
  onMainThread([&] { observer_->scriptGotResult(*output, app_, window_); });
}

}  // namespace quillet
