#include "shell/StoreStartupCheck.h"

#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "store/URLProvider.h"

namespace quillet {

StoreStartupCheck::StoreStartupCheck(Prompts prompts, Opener opener)
    : prompts_(std::move(prompts)), opener_(std::move(opener)) {}

QString StoreStartupCheck::lockedMessage(const QString& path) {
  return QStringLiteral(
             "Quillet’s note store is in use by another program:\n%1\n\n"
             "Quillet has left it untouched. Close the other program and try again.")
      .arg(path);
}

namespace {

// Shared ending of the two messages that report a rebuild. The sentence on unplaced files is added
// only when there are some.
QString rebuiltText(const NoteRecordRebuilder::Report& rebuilt) {
  QString text = QStringLiteral("%1 context notes and %2 free-standing notes were listed again from their files.")
                     .arg(rebuilt.contextNotes)
                     .arg(rebuilt.freeStandingNotes);
  if (!rebuilt.unplaced.isEmpty())
    text += QStringLiteral(" %1 note files could not be placed; they were left as they are (the log names them).")
                .arg(rebuilt.unplaced.size());
  return text;
}

}  // namespace

QString StoreStartupCheck::keptAsideMessage(const QString& keptAsidePath,
                                            const std::optional<NoteRecordRebuilder::Report>& rebuilt) {
  QString text = QStringLiteral(
                     "Quillet’s note store was damaged or not a database, so a new one was started.\n\n"
                     "The old file was kept as:\n%1")
                     .arg(keptAsidePath);
  if (rebuilt) text += QStringLiteral("\n\n") + rebuiltText(*rebuilt);
  return text;
}

QString StoreStartupCheck::emptyStoreMessage(const NoteRecordRebuilder::Report& rebuilt) {
  return QStringLiteral("Quillet’s note store was empty although note files were there. ") + rebuiltText(rebuilt);
}

// Both values go into one arg() call, which fills the places in a single pass, so a "%2" inside
// the path stays as it is.
QString StoreStartupCheck::failedMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Quillet cannot open its note store:\n%1\n\n%2\n\nThe file was left as it is. Quillet will quit.")
      .arg(path, reason);
}

bool StoreStartupCheck::run() {
  const QString path = URLProvider::databaseFileURL().toLocalFile();
  for (;;) {
    RecordStore::Opening opening = opener_();
    if (opening.store) {
      store_ = std::move(opening.store);
      if (!store_->keptAsidePath().isEmpty()) {
        prompts_.inform(keptAsideMessage(store_->keptAsidePath(), opening.rebuilt));
      } else if (opening.rebuilt && opening.rebuilt->contextNotes + opening.rebuilt->freeStandingNotes +
                                            opening.rebuilt->unplaced.size() > 0) {
        // A new installation has no note files; notes without a store mean the store was lost.
        prompts_.inform(emptyStoreMessage(*opening.rebuilt));
      }
      return true;
    }
    if (opening.problem != ObjectStore::OpenProblem::Locked) {
      prompts_.tell(failedMessage(path, opening.error));
      return false;
    }
    if (!prompts_.askToRetry(lockedMessage(path))) {
      QLOG_INFO("the note store is locked by another program; quitting as the user asked");
      return false;
    }
  }
}

}  // namespace quillet
