// The shared desktop back-ends: the X11 ones on our own connection, inert ones without a display.
#include <unistd.h>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/Shared.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostAppSource.h"
#include "platform/x11/X11GlobalEventSource.h"
#include "platform/x11/X11HotkeyGrabber.h"

namespace quillet {

// Our own process id goes in as ownPid, so that our windows are not reported as the application in
// front.
FrontmostAppSource& FrontmostAppSource::shared() {
  return Shared<FrontmostAppSource>::get(
      [] { return new X11FrontmostAppSource(X11Connection::shared(), ApplicationRegistry::shared(), ::getpid()); });
}

// The connection may be null here; the source then serves local monitors alone.
GlobalEventSource& GlobalEventSource::shared() {
  return Shared<GlobalEventSource>::get([] { return new X11GlobalEventSource(X11Connection::shared()); });
}

HotkeyGrabber& HotkeyGrabber::shared() {
  return Shared<HotkeyGrabber>::get([]() -> HotkeyGrabber* {
    // X11HotkeyGrabber uses its connection without a test, so the choice is made here; the inert
    // one answers grabs with Refused.
    if (auto connection = X11Connection::shared()) return new X11HotkeyGrabber(connection);
    return new InertHotkeyGrabber;
  });
}

}  // namespace quillet
