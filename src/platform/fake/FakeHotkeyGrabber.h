#pragma once

#include <QKeySequence>
#include <map>

#include "platform/hotkeys/HotkeyGrabber.h"

namespace quillet {

// For tests: records grabs; press() runs the action of a grabbed chord. Chords listed in
// `taken` behave as held by another program.
class FakeHotkeyGrabber : public HotkeyGrabber {
 public:
  std::optional<Id> grab(const QKeyCombination& chord, std::function<void()> action,
                         GrabFailure* failure = nullptr) override {
    if (taken.count(chord.toCombined())) {
      if (failure) *failure = GrabFailure::Taken;
      return std::nullopt;
    }
    grabs_[next_] = {chord, std::move(action)};
    return next_++;
  }
  void ungrab(Id id) override { grabs_.erase(id); }

  // False when nothing holds the chord.
  bool press(const QString& portableText) {
    const QKeyCombination chord = QKeySequence::fromString(portableText, QKeySequence::PortableText)[0];
    for (auto& [id, g] : grabs_) {
      if (g.first == chord) {
        auto action = g.second;
        action();
        return true;
      }
    }
    return false;
  }
  std::size_t grabCount() const { return grabs_.size(); }

  std::map<int, bool> taken;  // by QKeyCombination::toCombined()

 private:
  std::map<Id, std::pair<QKeyCombination, std::function<void()>>> grabs_;
  Id next_ = 1;
};

}  // namespace quillet
