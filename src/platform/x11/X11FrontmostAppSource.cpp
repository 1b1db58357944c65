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

struct TextProperty {
  QByteArray bytes;  // up to the first NUL
  xcb_atom_t type = XCB_ATOM_NONE;
};

TextProperty textProperty(X11Connection& x, xcb_get_property_cookie_t cookie) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(x.xcb(), cookie, nullptr);
  if (!reply) return {};
  TextProperty text;
  if (reply->format == 8) {
    const int length = xcb_get_property_value_length(reply);
    text.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    const int nul = int(text.bytes.indexOf('\0'));
    if (nul >= 0) text.bytes.truncate(nul);
    text.type = reply->type;
  }
  std::free(reply);
  return text;
}

// Compound text as X programs write it: Latin-1 unless an escape sequence says otherwise, with
// the UTF-8 segments Xlib puts in for what Latin-1 cannot hold. Other character sets are not
// known here; their characters become replacement characters, never wrong letters.
QString decodeCompoundText(const QByteArray& bytes) {
  constexpr char16_t kReplacement = 0xFFFD;
  QString out;
  QByteArray utf8Run;
  bool utf8 = false, leftKnown = true, rightKnown = true;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      qsizetype end = i + 1;  // intermediate bytes, then the final byte
      while (end < n && bytes[end] >= 0x20 && bytes[end] <= 0x2f) ++end;
      if (end >= n) break;  // cut short: nothing more to read
      const QByteArray sequence = bytes.mid(i + 1, end - i);
      out += QString::fromUtf8(utf8Run);
      utf8Run.clear();
      if (sequence == "%G") {
        utf8 = true;
      } else if (sequence == "%@") {
        utf8 = false;
      } else if (sequence.startsWith('(') || (sequence.startsWith('$') && !sequence.startsWith("$)"))) {
        leftKnown = sequence == "(B";  // ASCII
      } else if (sequence.startsWith(')') || sequence.startsWith('-') || sequence.startsWith("$)")) {
        rightKnown = sequence == "-A";  // the upper half of Latin-1
      }
      i = end;
      continue;
    }
    if (utf8) {
      utf8Run += char(c);
    } else if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
      out += QChar(c);
    } else if (c < 0x80) {
      out += leftKnown ? QChar(c) : QChar(kReplacement);
    } else {
      out += rightKnown ? QChar(c) : QChar(kReplacement);
    }
  }
  out += QString::fromUtf8(utf8Run);
  return out;
}

}  // namespace

QString X11FrontmostAppSource::decodeName(const QByteArray& bytes, NameEncoding encoding) {
  switch (encoding) {
    case NameEncoding::utf8: return QString::fromUtf8(bytes);
    case NameEncoding::latin1: return QString::fromLatin1(bytes);
    case NameEncoding::compoundText: return decodeCompoundText(bytes);
  }
  return {};
}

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
  const xcb_atom_t netName = connection_->ewmh()->_NET_WM_NAME;
  handler_ = connection_->addEventHandler([this, active, netName](const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->window == connection_->root()) {
      if (notify->atom == active) activeWindowChanged();
    } else if (notify->window == watched_ && (notify->atom == netName || notify->atom == XCB_ATOM_WM_NAME)) {
      titleChanged();
    }
  });
  activeWindowChanged();  // what is in front already
  connection_->flush();
}

X11FrontmostAppSource::~X11FrontmostAppSource() {
  if (!connection_) return;
  connection_->removeEventHandler(handler_);
  selectPropertyChanges(watched_, false);
  connection_->flush();
}

xcb_window_t X11FrontmostAppSource::activeWindow() {
  X11Connection& x = *connection_;
  xcb_window_t window = XCB_WINDOW_NONE;
  if (!xcb_ewmh_get_active_window_reply(x.ewmh(), xcb_ewmh_get_active_window(x.ewmh(), x.screenNumber()), &window,
                                        nullptr)) {
    return XCB_WINDOW_NONE;
  }
  return window;
}

std::optional<RunningApplication> X11FrontmostAppSource::activeApplication() {
  if (!connection_) return std::nullopt;
  const xcb_window_t window = activeWindow();
  if (window == XCB_WINDOW_NONE) return std::nullopt;  // the gap between two focus changes
  return applicationOf(window);
}

X11FrontmostAppSource::TitleCookies X11FrontmostAppSource::askTitle(xcb_window_t window) {
  return {askText(*connection_, window, connection_->ewmh()->_NET_WM_NAME),
          askText(*connection_, window, XCB_ATOM_WM_NAME)};
}

QString X11FrontmostAppSource::titleFrom(const TitleCookies& cookies) {
  X11Connection& x = *connection_;
  const TextProperty netName = textProperty(x, cookies.netName);
  if (!netName.bytes.isEmpty()) {
    xcb_discard_reply(x.xcb(), cookies.name.sequence);
    return decodeName(netName.bytes, NameEncoding::utf8);
  }
  const TextProperty name = textProperty(x, cookies.name);
  NameEncoding encoding = NameEncoding::latin1;  // STRING, and whatever else claims to be text
  if (name.type == x.ewmh()->UTF8_STRING) encoding = NameEncoding::utf8;
  else if (name.type == x.atom("COMPOUND_TEXT")) encoding = NameEncoding::compoundText;
  return decodeName(name.bytes, encoding);
}

std::optional<RunningApplication> X11FrontmostAppSource::applicationOf(xcb_window_t window) {
  X11Connection& x = *connection_;
  // Ask for everything at once: one round trip instead of one per property.
  const auto pidCookie = xcb_ewmh_get_wm_pid(x.ewmh(), window);
  const auto classCookie = xcb_icccm_get_wm_class(x.xcb(), window);
  const auto gtkCookie = askText(x, window, x.atom("_GTK_APPLICATION_ID"));
  const TitleCookies titleCookies = askTitle(window);
  uint32_t pid = 0;
  xcb_ewmh_get_wm_pid_reply(x.ewmh(), pidCookie, &pid, nullptr);
  WindowIdentity identity;
  xcb_icccm_get_wm_class_reply_t cls;
  if (xcb_icccm_get_wm_class_reply(x.xcb(), classCookie, &cls, nullptr)) {
    identity.wmInstance = QString::fromUtf8(cls.instance_name).left(ApplicationIdentity::kMaxLength + 1);
    identity.wmClass = QString::fromUtf8(cls.class_name).left(ApplicationIdentity::kMaxLength + 1);
    xcb_icccm_get_wm_class_reply_wipe(&cls);
  }
  identity.gtkApplicationID = decodeName(textProperty(x, gtkCookie).bytes, NameEncoding::utf8);
  const QString title = titleFrom(titleCookies);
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

void X11FrontmostAppSource::selectPropertyChanges(xcb_window_t window, bool on) {
  if (window == XCB_WINDOW_NONE) return;
  // Event masks are kept per client: this changes what our connection hears, nobody else's. A
  // window that is gone answers with an error event, which every handler passes over.
  const uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
  xcb_change_window_attributes(connection_->xcb(), window, XCB_CW_EVENT_MASK, &mask);
}

void X11FrontmostAppSource::activeWindowChanged() {
  const xcb_window_t window = activeWindow();
  if (window == XCB_WINDOW_NONE) return;  // the gap between two focus changes
  const bool moves = window != watched_;
  // Watched before its title is read, so that no change falls between the two.
  if (moves) selectPropertyChanges(window, true);
  const auto app = applicationOf(window);
  if (moves) selectPropertyChanges(watched_, false);
  if (!app) {
    // Our own window: no title to follow meanwhile, so that
    // the note being typed into does not change under the user. Coming back to the same window
    // under another title reports that title.
    if (moves) selectPropertyChanges(window, false);
    watched_ = XCB_WINDOW_NONE;
    return;
  }
  watched_ = window;
  report(*app);
}

void X11FrontmostAppSource::titleChanged() {
  const auto& front = frontmostApplication();
  if (!front || front->windowID != watched_) return;
  RunningApplication app = *front;
  app.windowTitle = titleFrom(askTitle(watched_));
  report(app);
}

}  // namespace quillet
