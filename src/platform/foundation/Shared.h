#pragma once

#include <functional>

namespace quillet {

// Process-wide instances reached as X::shared(): made on first use and never destroyed.
// Tests put their own instance in place with ScopedShared for the length of a test.
template <class T>
class Shared {
 public:
  template <class Make>
  static T& get(Make&& make) {
    T*& p = slot();
    if (!p) p = make();
    return *p;
  }
  static T*& slot() {
    static T* instance = nullptr;
    return instance;
  }
};

template <class T>
class ScopedShared {
 public:
  explicit ScopedShared(T& instance) : previous_(Shared<T>::slot()) { Shared<T>::slot() = &instance; }
  ~ScopedShared() { Shared<T>::slot() = previous_; }
  ScopedShared(const ScopedShared&) = delete;
  ScopedShared& operator=(const ScopedShared&) = delete;

 private:
  T* previous_;
};

}  // namespace quillet
