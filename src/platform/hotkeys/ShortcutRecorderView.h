#pragma once

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include "platform/hotkeys/ShortcutBinder.h"

class QKeySequenceEdit;
class QToolButton;

namespace quillet {

class UserDefaults;

// Records one global shortcut and stores it under a defaults key, in the form the shortcut binder
// reads, so that what is recorded is bound at once. The first chord pressed is the shortcut; the
// clear button stores no shortcut. A shortcut the binder refuses is not stored: the view shows the
// stored one again and says why through shortcutRefused.
class ShortcutRecorderView : public QWidget {
  Q_OBJECT

 public:
  explicit ShortcutRecorderView(QWidget* parent = nullptr);
  ~ShortcutRecorderView() override;

  // Shows the shortcut stored under `key` and from now on stores there what is recorded or cleared.
  void associate(UserDefaults& defaults, const QString& key, ShortcutBinder& binder = ShortcutBinder::shared());
  const QString& key() const { return key_; }

  // What it shows: the stored shortcut, except while a chord is being pressed.
  QKeySequence shownShortcut() const;
  QKeySequenceEdit* editor() const { return edit_; }
  QToolButton* clearButton() const { return clearButton_; }

  // As if the user had recorded `shortcut` (empty: pressed the clear button).
  void record(const QKeySequence& shortcut);

 signals:
  void shortcutStored(const QKeySequence& shortcut);
  void shortcutRefused(const QKeySequence& shortcut, quillet::ShortcutBinder::Refusal refusal, const QString& otherKey);

 private:
  void chordPressed();
  void showStored();
  void release();
  // Whether the field has the keyboard: then our own hot keys are recorded, not run.
  void recording(bool on);

  QKeySequenceEdit* edit_;
  QToolButton* clearButton_;
  UserDefaults* defaults_ = nullptr;
  ShortcutBinder* binder_ = nullptr;
  QString key_;
  int observation_ = 0;
};

}  // namespace quillet
