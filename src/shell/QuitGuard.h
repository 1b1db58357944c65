#pragma once

#include <QString>
#include <functional>

namespace quillet {

class PendingNoteTexts;

// Quitting throws away note text that is kept in memory only because its save failed. Before the
// user's own Quit ends the application, every pending text is tried once more; whatever still
// cannot be saved is put to the user, who may keep Quillet running (and free some space) instead.
class QuitGuard {
 public:
  // Asked with the number of notes still not saved and the reason of one of them; true to quit.
  using Ask = std::function<bool(int unsaved, const QString& reason)>;

  // True when the application may quit now. The windows' own check (see setWindowsCheck) comes
  // first, so a user who keeps a window's unsaved work open is not asked about notes as well.
  static bool mayQuit(PendingNoteTexts& pending, const Ask& ask);
  // The application's windows that may hold unsaved work of their own; none when empty.
  static void setWindowsCheck(std::function<bool()> check);
  // The question as a message box on the screen.
  static bool askOnScreen(int unsaved, const QString& reason);
};

}  // namespace quillet
