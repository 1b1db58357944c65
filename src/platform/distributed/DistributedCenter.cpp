/*
 * Keeps observers by token and passes each delivered name to those registered for it; the first
 * addObserver also starts the back-end's reception.
 */
#include "platform/distributed/DistributedCenter.h"

#include <vector>

namespace quillet {

DistributedCenter::Token DistributedCenter::addObserver(const QString& name, Handler handler) {
  if (!receiving_) {
    receiving_ = true;
    startReceiving();
  }
  const Token token = nextToken_++;
  observers_.emplace(token, std::make_pair(name, std::move(handler)));
  return token;
}

void DistributedCenter::removeObserver(Token token) { observers_.erase(token); }

void DistributedCenter::deliver(const QString& name) {
  // Tokens are collected first because a handler may change observers_ and invalidate a running
  // iterator; the handler is copied so that it survives its own removal.
  std::vector<Token> matching;
  for (const auto& [token, entry] : observers_) {
    if (entry.first == name) matching.push_back(token);
  }
  for (Token token : matching) {
    auto it = observers_.find(token);
    if (it == observers_.end()) continue;
    const Handler handler = it->second.second;
    handler(name);
  }
}

}  // namespace quillet
