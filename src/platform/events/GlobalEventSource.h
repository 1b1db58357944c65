#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/events/InputEvent.h"

namespace quillet {

// Event monitors. A global monitor sees the events that go to other applications, a local one
// the events that go to this application's windows; neither swallows or changes an event.
// Handlers run on the main thread. Back-ends feed events in through dispatch().
class GlobalEventSource {
 public:
  using Token = quint64;
  using Handler = std::function<void(const InputEvent&)>;
  enum class Scope { Global, Local };

  virtual ~GlobalEventSource() = default;

  static GlobalEventSource& shared();

  // No token when no monitor can be installed.
  std::optional<Token> addGlobalMonitor(quint64 mask, Handler handler) { return add(Scope::Global, mask, std::move(handler)); }
  std::optional<Token> addLocalMonitor(quint64 mask, Handler handler) { return add(Scope::Local, mask, std::move(handler)); }
  void removeMonitor(Token token);

  // Whether any monitor of this scope watches an event of `mask`.
  bool isWatched(Scope scope, quint64 mask) const;

 protected:
  // Hands `event` to every monitor of `scope` whose mask covers its type.
  void dispatch(Scope scope, const InputEvent& event);
  // Called after monitors were added or removed, so a back-end can start or stop its sources.
  virtual void monitorsChanged() {}
  // False when this back-end cannot watch that scope at all.
  virtual bool canMonitor(Scope) const { return true; }

 private:
  struct Monitor {
    Scope scope;
    quint64 mask;
    std::shared_ptr<Handler> handler;
  };
  std::optional<Token> add(Scope scope, quint64 mask, Handler handler);

  std::map<Token, Monitor> monitors_;
  Token nextToken_ = 1;
};

}  // namespace quillet
