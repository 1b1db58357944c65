/*
 * Keeps observers in one vector in registration order and delivers each post on the caller's
 * thread. Registration hands out a token, and delivery uses it to find an observer again after
 * handlers have changed the vector.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

#include "platform/foundation/Shared.h"

namespace quillet {

NotificationCenter& NotificationCenter::defaultCenter() {
  return Shared<NotificationCenter>::get([] { return new NotificationCenter; });
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* owner, Handler handler) {
  // Tokens count up from 1, so a removed observer's token does not pass to a later one.
  const Token token = nextToken_++;
  entries_.push_back({token, name, owner, std::make_shared<Handler>(std::move(handler))});
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* owner) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::post(const QString& name, std::any object, const QVariantMap& userInfo) {
  post(Notification{name, std::move(object), userInfo});
}

void NotificationCenter::post(const Notification& notification) {
  // Snapshot the tokens first: handlers may change entries_ while we deliver.
  std::vector<Token> tokens;
  for (const Entry& e : entries_) {
    if (e.name == notification.name) tokens.push_back(e.token);
  }
  for (Token token : tokens) {
    // Looked up afresh because a handler may have shifted or reallocated the entries. With tokens
    // 1, 2 and 3, if handler 1 removes 2, the search for 2 fails and 3 is still called.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
    if (it == entries_.end()) continue;  // removed by an earlier handler of this post
    // A handler that removes itself destroys its Entry; this copy keeps the function alive until
    // the call returns.
    std::shared_ptr<Handler> keepAlive = it->handler;
    (*keepAlive)(notification);
  }
}

std::size_t NotificationCenter::observerCount(const QString& name) const {
  return std::size_t(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace quillet
