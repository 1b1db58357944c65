#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

#include "platform/workspace/FrontmostAppSource.h"

namespace quillet {

class ApplicationRegistry;
class X11Connection;

// Follows the window manager's _NET_ACTIVE_WINDOW on the root window, and the title of the
// window in front (its property changes are watched; the watch moves with the front and rests
// while one of our own windows is in front).
class X11FrontmostAppSource : public FrontmostAppSource {
 public:
  // How the bytes of a title property are to be read.
  enum class NameEncoding { utf8, latin1, compoundText };

  // `ownPid`: windows of this process are never reported. The window in front now is known at
  // once (frontmostApplication()), before anyone listens.
  X11FrontmostAppSource(std::shared_ptr<X11Connection> connection, const ApplicationRegistry& registry,
                        qint64 ownPid);
  ~X11FrontmostAppSource() override;

  // The application of the active window now, or nothing for no window, our own, or no id.
  std::optional<RunningApplication> activeApplication();

  // A title property's text: _NET_WM_NAME is UTF-8; WM_NAME is Latin-1 (type STRING), compound
  // text, or UTF-8 where a program says so with the type UTF8_STRING.
  static QString decodeName(const QByteArray& bytes, NameEncoding encoding);

 private:
  struct TitleCookies {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
  };
  xcb_window_t activeWindow();
  std::optional<RunningApplication> applicationOf(xcb_window_t window);
  TitleCookies askTitle(xcb_window_t window);
  QString titleFrom(const TitleCookies& cookies);
  void activeWindowChanged();
  void titleChanged();
  void selectPropertyChanges(xcb_window_t window, bool on);

  std::shared_ptr<X11Connection> connection_;
  const ApplicationRegistry& registry_;
  qint64 ownPid_;
  int handler_ = 0;
  xcb_window_t watched_ = XCB_WINDOW_NONE;  // the window whose title is followed
};

}  // namespace quillet
