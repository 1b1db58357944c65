#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace quillet {

class HotkeyGrabber;
class UserDefaults;

// Keeps a global hot key bound to whatever shortcut is stored under a defaults key: a shortcut
// recorded later, changed or removed takes effect without binding again. Shortcuts are stored
// as portable key-sequence text ("Ctrl+Alt+N"); anything else stored means no shortcut.
class ShortcutBinder {
 public:
  using Binding = int;

  explicit ShortcutBinder(HotkeyGrabber& grabber);
  ~ShortcutBinder();
  ShortcutBinder(const ShortcutBinder&) = delete;
  ShortcutBinder& operator=(const ShortcutBinder&) = delete;

  static ShortcutBinder& shared();

  Binding bind(UserDefaults& defaults, const QString& key, std::function<void()> action);
  void unbind(Binding binding);

  // The one chord stored under a defaults value, if it holds a shortcut.
  static std::optional<QKeyCombination> chordFromStoredValue(const QVariant& value);

 private:
  struct Entry {
    UserDefaults* defaults;
    QString key;
    std::function<void()> action;
    int observation = 0;
    std::optional<int> grab;
  };
  void rebind(Entry& entry);

  HotkeyGrabber& grabber_;
  std::map<Binding, Entry> entries_;
  Binding next_ = 1;
};

}  // namespace quillet
