#pragma once

namespace quillet {

class X11Connection;

// Whether a compositing manager runs, so that translucent pixels of a window show what lies
// behind it; without one they show as black or as garbage.
namespace CompositingManager {

// On the display of `connection`: the _NET_WM_CM_S<screen> selection has an owner.
bool runsOn(X11Connection& connection);
// On the application's display; false off X11 (offscreen, Wayland) or without an X server.
bool runs();

}  // namespace CompositingManager
}  // namespace quillet
