/*
 * Keeps event monitors by token and hands each event to those whose scope and mask match. Adding
 * or removing one calls monitorsChanged() after the map is updated, so isWatched() already gives
 * the new answer there.
 */
#include "platform/events/GlobalEventSource.h"

#include <vector>

namespace quillet {
namespace {

quint64 maskOf(InputEvent::Type type) {
  switch (type) {
    case InputEvent::Type::LeftMouseDown:
      return EventMask::LeftMouseDown;
    case InputEvent::Type::MouseMoved:
      return EventMask::MouseMoved;
    case InputEvent::Type::KeyDown:
      return EventMask::KeyDown;
  }
  return 0;
}

}  // namespace

std::optional<GlobalEventSource::Token> GlobalEventSource::add(Scope scope, quint64 mask, Handler handler) {
  if (!canMonitor(scope)) return std::nullopt;
  const Token token = nextToken_++;
  monitors_.emplace(token, Monitor{scope, mask, std::make_shared<Handler>(std::move(handler))});
  monitorsChanged();
  return token;
}

void GlobalEventSource::removeMonitor(Token token) {
  // An unknown or already removed token changes nothing and notifies nobody.
  if (monitors_.erase(token)) monitorsChanged();
}

bool GlobalEventSource::isWatched(Scope scope, quint64 mask) const {
  for (const auto& [token, m] : monitors_) {
    if (m.scope == scope && (m.mask & mask)) return true;
  }
  return false;
}

void GlobalEventSource::dispatch(Scope scope, const InputEvent& event) {
  const quint64 mask = maskOf(event.type);
  // Handlers may add or remove monitors meanwhile, so the calls run from a copied list, and the
  // shared pointer keeps a handler alive while it removes itself.
  std::vector<std::pair<Token, std::shared_ptr<Handler>>> targets;
  for (const auto& [token, m] : monitors_) {
    if (m.scope == scope && (m.mask & mask)) targets.emplace_back(token, m.handler);
  }
  for (auto& [token, handler] : targets) {
    if (monitors_.count(token)) (*handler)(event);  // skip monitors an earlier handler removed
  }
}

}  // namespace quillet
