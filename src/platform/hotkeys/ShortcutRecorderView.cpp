#include "platform/hotkeys/ShortcutRecorderView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QToolButton>

#include "platform/foundation/UserDefaults.h"

namespace quillet {
namespace {

bool isWindowKey(QKeyCombination chord) {
  return chord == QKeyCombination(Qt::Key_Escape) || chord == QKeyCombination(Qt::ControlModifier, Qt::Key_W);
}

// The editor collects up to four chords and ends a second after the last one; a global shortcut is
// one chord, so the view takes the first one as soon as it is pressed.
class OneChordEdit : public QKeySequenceEdit {
 public:
  OneChordEdit(std::function<void()> pressed, std::function<void(bool)> focused, QWidget* parent)
      : QKeySequenceEdit(parent), pressed_(std::move(pressed)), focused_(std::move(focused)) {}

 protected:
  bool event(QEvent* event) override {
    // The keys that close the window around the field are left to it: bound globally, they would
    // close no window anywhere.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isWindowKey(static_cast<QKeyEvent*>(event)->keyCombination())) {
      event->ignore();
      return false;
    }
    return QKeySequenceEdit::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    QKeySequenceEdit::keyPressEvent(event);
    if (!keySequence().isEmpty()) pressed_();
  }
  void focusInEvent(QFocusEvent* event) override {
    QKeySequenceEdit::focusInEvent(event);
    focused_(true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    focused_(false);
    QKeySequenceEdit::focusOutEvent(event);
  }

 private:
  std::function<void()> pressed_;
  std::function<void(bool)> focused_;
};

}  // namespace

ShortcutRecorderView::ShortcutRecorderView(QWidget* parent)
    : QWidget(parent),
      edit_(new OneChordEdit([this] { chordPressed(); }, [this](bool focused) { recording(focused); }, this)),
      clearButton_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(edit_, 1);
  layout->addWidget(clearButton_);
  clearButton_->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
  clearButton_->setText(QStringLiteral("Clear"));
  clearButton_->setToolTip(QStringLiteral("No shortcut"));
  clearButton_->setFocusPolicy(Qt::NoFocus);
  connect(clearButton_, &QToolButton::clicked, this, [this] { record(QKeySequence()); });
  // A press of modifiers alone, or leaving the field, ends with the stored shortcut shown again.
  connect(edit_, &QKeySequenceEdit::editingFinished, this, [this] { showStored(); });
}

ShortcutRecorderView::~ShortcutRecorderView() {
  recording(false);
  release();
}

void ShortcutRecorderView::recording(bool on) {
  if (!binder_) return;
  // A chord that is already one of our hot keys is pressed here as any other, and its refusal
  // ("already the shortcut for ...") is heard instead of the action running.
  binder_->setRecordingSink(this, on ? std::function<void(QKeyCombination)>([this](QKeyCombination chord) {
    record(QKeySequence(chord));
  })
                                     : nullptr);
}

void ShortcutRecorderView::release() {
  if (defaults_) defaults_->removeObservation(observation_);
  defaults_ = nullptr;
}

void ShortcutRecorderView::associate(UserDefaults& defaults, const QString& key, ShortcutBinder& binder) {
  release();
  defaults_ = &defaults;
  binder_ = &binder;
  key_ = key;
  observation_ = defaults.observe(key, [this] { showStored(); });
  showStored();
}

QKeySequence ShortcutRecorderView::shownShortcut() const { return edit_->keySequence(); }

void ShortcutRecorderView::showStored() {
  QKeySequence stored;
  if (defaults_) {
    if (const auto chord = ShortcutBinder::chordFromStoredValue(defaults_->objectForKey(key_))) stored = QKeySequence(*chord);
  }
  // Also ends a recording under way, so that the next press starts a new shortcut.
  edit_->setKeySequence(stored);
}

void ShortcutRecorderView::chordPressed() { record(QKeySequence(edit_->keySequence()[0])); }

void ShortcutRecorderView::record(const QKeySequence& shortcut) {
  if (!defaults_ || !binder_) {
    showStored();
    return;
  }
  const ShortcutBinder::StoreResult result = binder_->storeShortcut(*defaults_, key_, shortcut);
  showStored();
  if (result.stored()) {
    emit shortcutStored(shortcut);
  } else {
    emit shortcutRefused(shortcut, result.refusal, result.otherKey);
  }
}

}  // namespace quillet
