#include "browser/NoteCell.h"

#include <QHBoxLayout>

#include "platform/foundation/FileName.h"
#include "platform/log/Logger.h"
#include "platform/text/Font.h"
#include "platform/workspace/Workspace.h"
#include "store/CreationStamp.h"
#include "store/NoteManager.h"
#include "widgets/CellTextField.h"

namespace quillet {

NoteCell::NoteCell(NoteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), textField_(new CellTextField(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->addWidget(textField_);
  textField_->setDoubleClickAction(CellTextField::DoubleClick::EnterEditing);
  textField_->setShouldEndEditing([this](const QString& text) { return textShouldEndEditing(text); });
  textField_->setDidEndEditing([this](CellTextField* field) { textDidEndEditing(field); });
}

void NoteCell::setNote(std::shared_ptr<Note> note) {
  note_ = std::move(note);
  if (!note_) return;
  textField_->setText(CreationStamp::visibleName(note_->name()));
  // With the cursor at the start, a name wider than the field shows its beginning.
  textField_->setCursorPosition(0);
  // Looked up once: finding a font is slow next to making a row.
  static const QFont font = Font::named(QStringLiteral("HelveticaNeue"), 12).toQFont();
  textField_->setFont(font);
}

bool NoteCell::textShouldEndEditing(const QString& text) {
  if (!text.isEmpty()) return true;
  Workspace::shared().beep();
  return false;
}

QString NoteCell::refusalOf(const QString& name) const {
  if (!isPlainFileName(name)) return tr("A note's name cannot contain “/” or be “.” or “..”.");
  if (!NoteManager::isUsableNoteName(name)) return tr("That name is too long for a note.");
  if (name == note_->name()) return {};  // its own file: the name stays as it is
  if (!manager_.noteFileIsAbsent(name)) return tr("Another note is already named “%1”.").arg(name);
  return {};
}

void NoteCell::textDidEndEditing(CellTextField* field) {
  if (!field) return;
  const QString typed = field->text();
  if (!typed.isEmpty() && note_) {
    if (note_->isInvalidated()) {
      QLOG_INFO("the note was deleted while its name was edited; nothing is renamed");
    } else if (!manager_.noteFileIsAbsent(typed) || !manager_.renameNote(note_, typed)) {
      // Taken, unusable, or the move or the store failed: the note keeps its name and file.
      QString refusal = refusalOf(typed);
      if (refusal.isEmpty() && typed != note_->name()) refusal = tr("The note could not be renamed.");
      field->setText(CreationStamp::visibleName(note_->name()));
      field->setCursorPosition(0);
      Workspace::shared().beep();
      emit renameEnded(refusal);
    } else {
      emit renameEnded({});
    }
  }
  field->setReadOnly(true);
}

}  // namespace quillet
