#include "platform/hotkeys/ShortcutBinder.h"

#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/HotkeyGrabber.h"
#include "platform/log/Logger.h"

namespace quillet {

ShortcutBinder::ShortcutBinder(HotkeyGrabber& grabber) : grabber_(grabber) {}

ShortcutBinder::~ShortcutBinder() {
  while (!entries_.empty()) unbind(entries_.begin()->first);
}

ShortcutBinder& ShortcutBinder::shared() {
  return Shared<ShortcutBinder>::get([] { return new ShortcutBinder(HotkeyGrabber::shared()); });
}

std::optional<QKeyCombination> ShortcutBinder::chordFromStoredValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
  if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
  // A hot key is one chord; a recorder may have collected more.
  return sequence[0];
}

ShortcutBinder::Binding ShortcutBinder::bind(UserDefaults& defaults, const QString& key, std::function<void()> action) {
  const Binding binding = next_++;
  Entry& entry = entries_[binding];
  entry.defaults = &defaults;
  entry.key = key;
  entry.action = std::move(action);
  entry.observation = defaults.observe(key, [this, binding] {
    auto it = entries_.find(binding);
    if (it != entries_.end()) rebind(it->second);
  });
  rebind(entry);
  return binding;
}

void ShortcutBinder::unbind(Binding binding) {
  auto it = entries_.find(binding);
  if (it == entries_.end()) return;
  if (it->second.grab) grabber_.ungrab(*it->second.grab);
  it->second.defaults->removeObservation(it->second.observation);
  entries_.erase(it);
}

void ShortcutBinder::rebind(Entry& entry) {
  if (entry.grab) grabber_.ungrab(*entry.grab);
  entry.grab.reset();
  const QVariant stored = entry.defaults->objectForKey(entry.key);
  const auto chord = chordFromStoredValue(stored);
  if (!chord) {
    if (stored.isValid() && !(stored.typeId() == QMetaType::QString && stored.toString().trimmed().isEmpty())) {
      QLOG_ERROR("the shortcut stored under {} is not a key sequence; nothing is bound", entry.key);
    }
    return;
  }
  entry.grab = grabber_.grab(*chord, entry.action);
  if (!entry.grab) {
    QLOG_ERROR("the shortcut {} for {} could not be bound", QKeySequence(*chord).toString(QKeySequence::PortableText),
               entry.key);
  }
}

}  // namespace quillet
