#include "platform/x11/X11FrontmostAppSource.h"

#include <QFileInfo>
#include <cstdlib>
#include <xcb/xcb_icccm.h>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/log/Logger.h"
#include "platform/workspace/ApplicationIdentity.h"
#include "platform/x11/X11Connection.h"

namespace quillet {
namespace {

constexpr uint32_t kMaxPropertyLength = 1024;  // in 32-bit units: 4 KiB, more than any id or title needs

xcb_get_property_cookie_t askText(X11Connection& x, xcb_window_t window, xcb_atom_t property) {
  return xcb_get_property(x.xcb(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyLength);
}

// A text property, decoded as UTF-8 (invalid bytes become replacement characters).
QString textProperty(X11Connection& x, xcb_get_property_cookie_t cookie) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(x.xcb(), cookie, nullptr);
  if (!reply) return {};
  QString text;
  if (reply->format == 8) {
    const int length = xcb_get_property_value_length(reply);
    QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)), length);
    const int nul = int(bytes.indexOf('\0'));
    if (nul >= 0) bytes.truncate(nul);
    text = QString::fromUtf8(bytes);
  }
  std::free(reply);
  return text;
}

}  // namespace

X11FrontmostAppSource::X11FrontmostAppSource(std::shared_ptr<X11Connection> connection,
                                             const ApplicationRegistry& registry, qint64 ownPid)
    : connection_(std::move(connection)), registry_(registry), ownPid_(ownPid) {
  if (!connection_) return;
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Other back-ends on this connection may have selected root events too; keep theirs.
  xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
      connection_->xcb(), xcb_get_window_attributes(connection_->xcb(), connection_->root()), nullptr);
  const uint32_t combined = mask | (attrs ? attrs->your_event_mask : 0);
  std::free(attrs);
  xcb_change_window_attributes(connection_->xcb(), connection_->root(), XCB_CW_EVENT_MASK, &combined);
  const xcb_atom_t active = connection_->ewmh()->_NET_ACTIVE_WINDOW;
  handler_ = connection_->addEventHandler([this, active](const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window != connection_->root() || notify->atom != active) return;
    if (auto app = activeApplication()) report(*app);
  });
  connection_->flush();
}

X11FrontmostAppSource::~X11FrontmostAppSource() {
  if (connection_) connection_->removeEventHandler(handler_);
}

std::optional<RunningApplication> X11FrontmostAppSource::activeApplication() {
  if (!connection_) return std::nullopt;
  X11Connection& x = *connection_;
  xcb_window_t window = XCB_WINDOW_NONE;
  if (!xcb_ewmh_get_active_window_reply(x.ewmh(), xcb_ewmh_get_active_window(x.ewmh(), x.screenNumber()), &window,
                                        nullptr) ||
      window == XCB_WINDOW_NONE) {
    return std::nullopt;  // the gap between two focus changes
  }
  // Ask for everything at once: one round trip instead of one per property.
  const auto pidCookie = xcb_ewmh_get_wm_pid(x.ewmh(), window);
  const auto classCookie = xcb_icccm_get_wm_class(x.xcb(), window);
  const auto gtkCookie = askText(x, window, x.atom("_GTK_APPLICATION_ID"));
  const auto netNameCookie = askText(x, window, x.ewmh()->_NET_WM_NAME);
  const auto nameCookie = askText(x, window, XCB_ATOM_WM_NAME);
  uint32_t pid = 0;
  xcb_ewmh_get_wm_pid_reply(x.ewmh(), pidCookie, &pid, nullptr);
  WindowIdentity identity;
  xcb_icccm_get_wm_class_reply_t cls;
  if (xcb_icccm_get_wm_class_reply(x.xcb(), classCookie, &cls, nullptr)) {
    identity.wmInstance = QString::fromUtf8(cls.instance_name).left(ApplicationIdentity::kMaxLength + 1);
    identity.wmClass = QString::fromUtf8(cls.class_name).left(ApplicationIdentity::kMaxLength + 1);
    xcb_icccm_get_wm_class_reply_wipe(&cls);
  }
  identity.gtkApplicationID = textProperty(x, gtkCookie);
  QString title = textProperty(x, netNameCookie);
  if (title.isEmpty()) title = textProperty(x, nameCookie);
  else xcb_discard_reply(x.xcb(), nameCookie.sequence);
  if (pid != 0 && qint64(pid) == ownPid_) return std::nullopt;
  if (pid != 0) {
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    identity.executable = QFileInfo(exe).fileName();
  }

  RunningApplication app;
  app.bundleIdentifier = ApplicationIdentity::resolve(identity, registry_);
  app.processIdentifier = pid;
  app.windowID = window;
  app.windowTitle = title;
  if (app.bundleIdentifier.isEmpty()) {
    QLOG_DEBUG("the active window 0x{:x} names no usable application (class {})", window, identity.wmClass);
  }
  return app;
}

}  // namespace quillet
