#pragma once

#include <QWidget>
#include <memory>

#include "store/Note.h"

namespace quillet {

class CellTextField;
class NoteManager;

// One row of the notes list: the note's shown name, renamed in place by a double click. When
// editing ends, a name that no note file has yet moves the note's file and then becomes the
// record's name (without a creation stamp); a taken or unusable name ("/", ".", "..", too long
// for a file name) is refused with a beep and the old name comes back, and the cell says why. An
// empty name cannot end the editing.
class NoteCell : public QWidget {
  Q_OBJECT

 public:
  explicit NoteCell(NoteManager& manager, QWidget* parent = nullptr);

  const std::shared_ptr<Note>& note() const { return note_; }
  // Shows the note's name; none keeps the text the field has.
  void setNote(std::shared_ptr<Note> note);

  CellTextField* textField() const { return textField_; }

  // The text-field delegate's two questions.
  bool textShouldEndEditing(const QString& text);
  void textDidEndEditing(CellTextField* field);

 signals:
  // After each rename that editing ended: why the name was refused, or empty when nothing was.
  void renameEnded(const QString& refusal);

 private:
  // Why `name` cannot become this note's name before anything is moved; empty when it can.
  QString refusalOf(const QString& name) const;

  NoteManager& manager_;
  CellTextField* textField_;
  std::shared_ptr<Note> note_;
};

}  // namespace quillet
