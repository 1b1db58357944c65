#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

namespace quillet {

// Notifications that reach other processes of the user's session (the file-manager extension,
// for one). A notification is only a name: no object, no user info.
class DistributedCenter {
 public:
  using Handler = std::function<void(const QString& name)>;
  using Token = std::uint64_t;

  static constexpr const char* kObjectPath = "/com/quilletapp/DistributedNotifications";
  static constexpr const char* kInterface = "com.quilletapp.DistributedNotifications";
  static constexpr const char* kMember = "Posted";

  virtual ~DistributedCenter() = default;

  // Sends `name` at once. Without a session bus this logs and returns.
  virtual void post(const QString& name) = 0;
  // `handler` hears every post of `name` from any process, this one included. Handlers may add
  // and remove observers; one removed during a delivery is not called again.
  Token addObserver(const QString& name, Handler handler);
  void removeObserver(Token token);

  // The session-bus center.
  static DistributedCenter& shared();

 protected:
  // Called before the first observer is added.
  virtual void startReceiving() {}
  void deliver(const QString& name);

 private:
  std::map<Token, std::pair<QString, Handler>> observers_;
  Token nextToken_ = 1;
  bool receiving_ = false;
};

}  // namespace quillet
