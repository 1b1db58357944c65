#pragma once

class QMenu;

namespace quillet {

// What the note window asks of the settings menu it is given: the menu its settings button drops
// down. The shell builds the menu and its actions; the note window only shows it.
class NoteSettingsMenu {
 public:
  virtual ~NoteSettingsMenu() = default;
  virtual QMenu& settingsMenu() const = 0;
};

}  // namespace quillet
