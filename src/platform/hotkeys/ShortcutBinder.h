#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "platform/hotkeys/HotkeyGrabber.h"

namespace quillet {

class UserDefaults;

// Keeps a global hot key bound to whatever shortcut is stored under a defaults key: a shortcut
// recorded later, changed or removed takes effect without binding again. Shortcuts are stored
// as portable key-sequence text ("Ctrl+Alt+N"); anything else stored means no shortcut.
class ShortcutBinder {
 public:
  using Binding = int;

  // Why a shortcut was not stored.
  enum class Refusal {
    None,
    NoModifier,  // without Ctrl, Alt or Meta it would take a key away from typing everywhere
    NoKey,       // no key of this keyboard makes it
    Taken,       // another program holds it
    Refused,     // the display refused it, or there is none
    InUse,       // another of our shortcuts is that chord
  };
  struct StoreResult {
    Refusal refusal = Refusal::None;
    QString otherKey;  // for InUse: the defaults key that has the chord
    bool stored() const { return refusal == Refusal::None; }
  };

  explicit ShortcutBinder(HotkeyGrabber& grabber);
  ~ShortcutBinder();
  ShortcutBinder(const ShortcutBinder&) = delete;
  ShortcutBinder& operator=(const ShortcutBinder&) = delete;

  static ShortcutBinder& shared();

  Binding bind(UserDefaults& defaults, const QString& key, std::function<void()> action);
  void unbind(Binding binding);

  // Stores `shortcut` (its first chord) under `key` once its hot key is held, so that a shortcut
  // the display will not give us is never stored; an empty one is stored as no shortcut. A refused
  // shortcut leaves the stored value, and the hot key bound to it, as they were.
  StoreResult storeShortcut(UserDefaults& defaults, const QString& key, const QKeySequence& shortcut);

  // While a recorder has the keyboard, a hot key we hold reaches the recorder as the chord pressed
  // instead of running its action: the display gives such a press to us, never to the focused field.
  // `owner` names the recorder; only the owner's call with no sink ends it.
  void setRecordingSink(const void* owner, std::function<void(QKeyCombination)> sink);

  // The one chord stored under a defaults value, if it holds a shortcut.
  static std::optional<QKeyCombination> chordFromStoredValue(const QVariant& value);
  // The value a chord is stored as; an empty value for none.
  static QString storedValueFor(const std::optional<QKeyCombination>& chord);
  // Ctrl, Alt or Meta is part of the chord.
  static bool hasModifier(const QKeyCombination& chord);

 private:
  struct Entry {
    UserDefaults* defaults;
    QString key;
    std::function<void()> action;
    int observation = 0;
    std::optional<int> grab;
    std::optional<QKeyCombination> chord;  // what `grab` holds
  };
  void rebind(Entry& entry);
  Entry* entryFor(const UserDefaults& defaults, const QString& key);
  // The key of another entry of `defaults` whose stored chord is `chord`.
  std::optional<QString> keyHolding(const UserDefaults& defaults, const QString& key, const QKeyCombination& chord) const;
  static Refusal refusalFor(HotkeyGrabber::GrabFailure failure);
  // What the grab of `chord` runs: `action`, or the recording sink while there is one.
  std::function<void()> pressedHandler(QKeyCombination chord, std::function<void()> action);

  HotkeyGrabber& grabber_;
  std::map<Binding, Entry> entries_;
  Binding next_ = 1;
  const void* sinkOwner_ = nullptr;
  std::function<void(QKeyCombination)> recordingSink_;
};

}  // namespace quillet
