/*
 * Lets a quit go ahead only after two hurdles: a check supplied by the windows, then a last
 * attempt to save the pending note texts. Only if that attempt leaves texts unsaved does the
 * caller's question decide. The windows' check lives in one static variable, so setting it
 * replaces the previous one for the whole process.
 */
#include "shell/QuitGuard.h"

#include <QMessageBox>
#include <QPushButton>

#include "notewindow/PendingNoteTexts.h"
#include "platform/log/Logger.h"

namespace quillet {

namespace {
std::function<bool()>& windowsCheck() {
  static std::function<bool()> check;
  return check;
}
}  // namespace

void QuitGuard::setWindowsCheck(std::function<bool()> check) { windowsCheck() = std::move(check); }

bool QuitGuard::mayQuit(PendingNoteTexts& pending, const Ask& ask) {
  // Calling an empty std::function throws, so an unset check is skipped and counts as consent.
  if (windowsCheck() && !windowsCheck()()) {
    QLOG_INFO("quit cancelled: a window keeps its unsaved changes");
    return false;
  }
  if (pending.retryAll()) return true;
  // Read after the retry, so the count covers only the notes that failed again.
  const int unsaved = pending.count();
  QLOG_ERROR("{} note(s) still not saved at quit: {}", unsaved, pending.firstError().toStdString());
  return ask(unsaved, pending.firstError());
}

bool QuitGuard::askOnScreen(int unsaved, const QString& reason) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet"),
                  unsaved == 1 ? QStringLiteral("A note is not saved.")
                               : QStringLiteral("%1 notes are not saved.").arg(unsaved));
  box.setInformativeText(QStringLiteral("Quillet could not write them (%1). If you quit now, what you typed "
                                        "in them is lost. Keep Quillet running and make room or fix the "
                                        "folder, and it saves them by itself.")
                             .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason));
  QPushButton* keep = box.addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
  QPushButton* quit = box.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
  box.setDefaultButton(keep);
  box.exec();
  // Escape or closing the box counts as the sole reject-role button, so only an explicit Quit
  // Anyway returns true.
  return box.clickedButton() == quit;
}

}  // namespace quillet
