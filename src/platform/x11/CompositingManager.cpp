#include "platform/x11/CompositingManager.h"

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "platform/x11/X11Connection.h"

namespace quillet::CompositingManager {

bool runsOn(X11Connection& connection) {
  const std::string selection = "_NET_WM_CM_S" + std::to_string(connection.screenNumber());
  const xcb_atom_t atom = connection.atom(selection.c_str());
  if (atom == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection.xcb(), xcb_get_selection_owner(connection.xcb(), atom), nullptr);
  const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

bool runs() {
  // Our own connection goes to $DISPLAY, which only is the windows' display on the xcb platform.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  const auto connection = X11Connection::shared();
  return connection && runsOn(*connection);
}

}  // namespace quillet::CompositingManager
