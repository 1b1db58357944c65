/*
 * Declares the owner of the event monitors and the names under which their events are announced.
 * Between startMonitoring and stopMonitoring, events pass straight from the source through
 * handlers to the center; the tracker itself keeps only the tokens.
 */
#pragma once

#include <optional>

#include "platform/events/GlobalEventSource.h"

namespace quillet {

class NotificationCenter;

// Turns the event monitors into notifications on the default center, with the event as the
// object, so that components react to clicks and keys without owning monitors themselves.
class GlobalEventTracker {
 public:
  // Handlers keep just the pointer to a name, which works because these constants last as long as
  // the program.
  struct Notifications {
    static constexpr const char* GlobalMouseMovement = "GlobalMouseMovement";
    static constexpr const char* GlobalMouseClick = "GlobalMouseClick";
    static constexpr const char* GlobalKeyDown = "GlobalKeyDown";
    static constexpr const char* LocalMouseClick = "LocalMouseClick";
    static constexpr const char* KeyLocalDown = "KeyLocalDown";
    static constexpr const char* LocalMouseMovement = "LocalMouseMovement";
  };

  GlobalEventTracker(GlobalEventSource& source, NotificationCenter& center);
  // Installed handlers hold the address of their tracker, and a copy would hold tokens for the
  // same monitors.
  GlobalEventTracker(const GlobalEventTracker&) = delete;
  GlobalEventTracker& operator=(const GlobalEventTracker&) = delete;

  static GlobalEventTracker& shared();

  void startMonitoring();
  void stopMonitoring();

  using Token = std::optional<GlobalEventSource::Token>;
  // A token is empty until startMonitoring has set it.
  const Token& globalMouseMovedHandler() const { return globalMouseMovedHandler_; }
  const Token& globalMouseLeftHandler() const { return globalMouseLeftHandler_; }
  const Token& localMouseMovedHandler() const { return localMouseMovedHandler_; }
  const Token& localMouseLeftHandler() const { return localMouseLeftHandler_; }
  const Token& globalKeyDownHandler() const { return globalKeyDownHandler_; }
  const Token& localKeyDownHandler() const { return localKeyDownHandler_; }

 private:
  GlobalEventSource::Handler poster(const char* name);
  void logTokens();

  // Both are references, so the source and the center have to outlive the tracker.
  GlobalEventSource& source_;
  NotificationCenter& center_;
  Token globalMouseMovedHandler_;
  Token globalMouseLeftHandler_;
  Token localMouseMovedHandler_;
  Token localMouseLeftHandler_;
  Token globalKeyDownHandler_;
  Token localKeyDownHandler_;
};

}  // namespace quillet
