// Floor platform/ (the lowest): our stand-ins for the desktop frameworks, X11, D-Bus and files.
// It knows nothing of Quillet's subsystems; every floor above builds on it.
#pragma once

#include <QString>
#include <QVariantMap>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quillet {

struct Notification {
  QString name;
  std::any object;
  QVariantMap userInfo;

  // The object as T, or nullptr when it holds something else (or nothing).
  template <class T>
  const T* objectAs() const {
    return std::any_cast<T>(&object);
  }
};

// In-process notifications. Observers are called synchronously, in the order they registered;
// there is no object filter. A handler may post, add observers or remove any observer (itself
// included) while a notification is being delivered: removed observers are not called again,
// observers added during a delivery first hear the next post.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  using Token = std::uint64_t;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // `owner` groups observers for removeObserver(owner); it is never dereferenced.
  Token addObserver(const QString& name, const void* owner, Handler handler);
  void removeObserver(Token token);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const QString& name);

  void post(const QString& name, std::any object = {}, const QVariantMap& userInfo = {});
  void post(const Notification& notification);

  std::size_t observerCount(const QString& name) const;

 private:
  struct Entry {
    Token token;
    QString name;
    const void* owner;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> entries_;
  Token nextToken_ = 1;
};

}  // namespace quillet
