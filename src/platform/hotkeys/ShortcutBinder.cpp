/*
 * Keeps the hot keys held from the display in step with the shortcuts stored in UserDefaults.
 * bind() makes an entry and observes its key, and each change runs rebind(), which reads the
 * stored value again and keeps, releases or takes a grab. storeShortcut() works the other way
 * round: it takes the grab first and writes the value after. Every grab runs a handler that looks
 * for the recording sink at the moment of the press, so a recorder can divert presses without any
 * grab being renewed.
 */
#include "platform/hotkeys/ShortcutBinder.h"

#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/HotkeyGrabber.h"
#include "platform/log/Logger.h"

namespace quillet {

ShortcutBinder::ShortcutBinder(HotkeyGrabber& grabber) : grabber_(grabber) {}

// unbind() erases the entry it is given, so the loop takes the first one until the map is empty.
// The grabber and the defaults of the remaining entries are called here and must still exist.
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
  // Text that names no key can still parse to a sequence that is not empty, with Key_unknown in
  // it, so both tests are needed.
  if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
  // A hot key is one chord; a recorder may have collected more.
  return sequence[0];
}

ShortcutBinder::Binding ShortcutBinder::bind(UserDefaults& defaults, const QString& key, std::function<void()> action) {
  const Binding binding = next_++;
  // std::map never moves its nodes, so this reference stays good while other bindings come and go.
  Entry& entry = entries_[binding];
  entry.defaults = &defaults;
  entry.key = key;
  entry.action = std::move(action);
  // The observer captures the id and not the entry, so a notice that arrives after unbind() finds
  // nothing and does nothing.
  entry.observation = defaults.observe(key, [this, binding] {
    auto it = entries_.find(binding);
    if (it != entries_.end()) rebind(it->second);
  });
  // Takes up a shortcut that is already stored, without waiting for a change.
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

void ShortcutBinder::setRecordingSink(const void* owner, std::function<void(QKeyCombination)> sink) {
  // When focus moves between two recorders and the new one sets its sink first, the old one's late
  // call to end recording is ignored here.
  if (!sink && owner != sinkOwner_) return;
  sinkOwner_ = sink ? owner : nullptr;
  recordingSink_ = std::move(sink);
}

std::function<void()> ShortcutBinder::pressedHandler(QKeyCombination chord, std::function<void()> action) {
  return [this, chord, action = std::move(action)] {
    if (recordingSink_) {
      recordingSink_(chord);
    } else if (action) {
      action();
    }
  };
}

void ShortcutBinder::rebind(Entry& entry) {
  const QVariant stored = entry.defaults->objectForKey(entry.key);
  const auto chord = chordFromStoredValue(stored);
  // Already held, as when storeShortcut took the hot key before storing it.
  if (chord && entry.grab && entry.chord == chord) return;
  // The old grab goes before the checks below, so each early return leaves the entry with neither
  // grab nor chord.
  if (entry.grab) grabber_.ungrab(*entry.grab);
  entry.grab.reset();
  entry.chord.reset();
  if (!chord) {
    // No value or blank text is an ordinary lack of a shortcut; only something else that cannot be
    // read, such as a number, is logged.
    if (stored.isValid() && !(stored.typeId() == QMetaType::QString && stored.toString().trimmed().isEmpty())) {
      QLOG_ERROR("the shortcut stored under {} is not a key sequence; nothing is bound", entry.key);
    }
    return;
  }
  const QString name = storedValueFor(chord);
  if (!hasModifier(*chord)) {
    QLOG_ERROR("the shortcut {} stored under {} has no Ctrl, Alt or Meta; it is not bound, so that the key still types",
               name, entry.key);
    return;
  }
  // The display keeps one grab per chord for us: a second one would go with the first one's release.
  for (const auto& [binding, other] : entries_) {
    // This compares chords really held, across all defaults objects, while keyHolding() compares
    // stored values within one.
    if (&other != &entry && other.grab && other.chord == chord) {
      QLOG_ERROR("the shortcut {} stored under {} is already the shortcut for {}; it is not bound twice", name,
                 entry.key, other.key);
      return;
    }
  }
  entry.grab = grabber_.grab(*chord, pressedHandler(*chord, entry.action));
  if (entry.grab) {
    entry.chord = chord;
  } else {
    QLOG_ERROR("the shortcut {} for {} could not be bound", name, entry.key);
  }
}

ShortcutBinder::Entry* ShortcutBinder::entryFor(const UserDefaults& defaults, const QString& key) {
  // Ids grow and the map is ordered by them, so of several bindings on one key the oldest is
  // found.
  for (auto& [binding, entry] : entries_) {
    if (entry.defaults == &defaults && entry.key == key) return &entry;
  }
  return nullptr;
}

std::optional<QString> ShortcutBinder::keyHolding(const UserDefaults& defaults, const QString& key,
                                                  const QKeyCombination& chord) const {
  for (const auto& [binding, entry] : entries_) {
    if (entry.defaults != &defaults || entry.key == key) continue;
    // The stored value decides, not the grab: a chord that another key claims is in use even if it
    // could not be bound.
    if (chordFromStoredValue(defaults.objectForKey(entry.key)) == chord) return entry.key;
  }
  return std::nullopt;
}

QString ShortcutBinder::storedValueFor(const std::optional<QKeyCombination>& chord) {
  return chord ? QKeySequence(*chord).toString(QKeySequence::PortableText) : QString();
}

bool ShortcutBinder::hasModifier(const QKeyCombination& chord) {
  // Shift does not count: Shift+A is refused, Ctrl+Shift+A passes.
  return (chord.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

ShortcutBinder::Refusal ShortcutBinder::refusalFor(HotkeyGrabber::GrabFailure failure) {
  switch (failure) {
    case HotkeyGrabber::GrabFailure::NoKey: return Refusal::NoKey;
    case HotkeyGrabber::GrabFailure::Taken: return Refusal::Taken;
    case HotkeyGrabber::GrabFailure::Refused: break;
  }
  return Refusal::Refused;
}

ShortcutBinder::StoreResult ShortcutBinder::storeShortcut(UserDefaults& defaults, const QString& key,
                                                          const QKeySequence& shortcut) {
  std::optional<QKeyCombination> chord;
  if (!shortcut.isEmpty() && shortcut[0].key() != Qt::Key_unknown) chord = shortcut[0];
  Entry* entry = entryFor(defaults, key);
  // A chord stored earlier but never bound is tried again, so that its refusal is heard too.
  const bool held = entry && entry->grab && entry->chord == chord;
  if (chord && !held) {
    if (!hasModifier(*chord)) return {Refusal::NoModifier, {}};
    if (auto other = keyHolding(defaults, key, *chord)) return {Refusal::InUse, *other};
    // The new hot key is taken before the old one goes, so that a refusal leaves the old one working.
    HotkeyGrabber::GrabFailure failure = HotkeyGrabber::GrabFailure::Refused;
    // `failure` starts as Refused, which stands if the grabber gives no reason. A key without an
    // entry has no action to run, so its trial grab gets one that does nothing.
    const auto grab =
        grabber_.grab(*chord, pressedHandler(*chord, entry ? entry->action : std::function<void()>([] {})), &failure);
    if (!grab) {
      QLOG_ERROR("the shortcut {} for {} was not stored: it could not be bound", storedValueFor(chord), key);
      return {refusalFor(failure), {}};
    }
    if (entry) {
      if (entry->grab) grabber_.ungrab(*entry->grab);
      // Grab and chord are set before the value is written, so that the rebind() this triggers
      // sees the chord as held and keeps the grab.
      entry->grab = grab;
      entry->chord = chord;
    } else {
      // Nobody acts on this key yet: the grab only showed that the chord can be had.
      grabber_.ungrab(*grab);
    }
  }
  // Cleared: the observation lets the hot key go.
  defaults.setString(key, storedValueFor(chord));
  if (!defaults.synchronize()) QLOG_ERROR("the shortcut for {} could not be written to disk", key);
  return {};
}

}  // namespace quillet
