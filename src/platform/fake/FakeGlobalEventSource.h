#pragma once

#include "platform/events/GlobalEventSource.h"

namespace quillet {

// For tests: the test feeds the events that monitors would see.
class FakeGlobalEventSource : public GlobalEventSource {
 public:
  void sendGlobal(const InputEvent& event) { dispatch(Scope::Global, event); }
  void sendLocal(const InputEvent& event) { dispatch(Scope::Local, event); }
  static InputEvent click(int count = 1) { return {InputEvent::Type::LeftMouseDown, {10, 10}, count, 0}; }
};

}  // namespace quillet
