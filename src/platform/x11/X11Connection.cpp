#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "platform/log/Logger.h"

namespace quillet {

std::shared_ptr<X11Connection> X11Connection::open(const QByteArray& display) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return nullptr;
  }
  return std::shared_ptr<X11Connection>(new X11Connection(c, screen));
}

std::shared_ptr<X11Connection> X11Connection::shared() {
  static std::shared_ptr<X11Connection> connection = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
      QLOG_INFO("no X display: the front application, global events and global shortcuts are not followed");
      return std::shared_ptr<X11Connection>();
    }
    auto c = open();
    if (!c) QLOG_ERROR("cannot connect to the X display {}", qEnvironmentVariable("DISPLAY"));
    return c;
  }();
  return connection;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber), context_(std::make_unique<QObject>()) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
  screen_ = it.data;
  xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_.get(), [this] { dispatchPending(); });
}

X11Connection::~X11Connection() {
  notifier_.reset();
  xcb_ewmh_connection_wipe(&ewmh_);
  xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::atom(const char* name) {
  const QByteArray key(name);
  auto it = atoms_.find(key);
  if (it != atoms_.end()) return it->second;
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(key.size()), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  atoms_.emplace(key, atom);
  return atom;
}

int X11Connection::addEventHandler(EventHandler handler) {
  handlers_.emplace(nextToken_, std::make_shared<EventHandler>(std::move(handler)));
  return nextToken_++;
}

void X11Connection::removeEventHandler(int token) { handlers_.erase(token); }

void X11Connection::flush() {
  xcb_flush(connection_);
  // A reply may have pulled events off the socket; the socket notifier would not see them.
  if (dispatchScheduled_) return;
  dispatchScheduled_ = true;
  QTimer::singleShot(0, context_.get(), [this] {
    dispatchScheduled_ = false;
    dispatchPending();
  });
}

void X11Connection::dispatchPending() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    std::vector<std::shared_ptr<EventHandler>> handlers;
    for (auto& [token, h] : handlers_) handlers.push_back(h);
    for (auto& h : handlers) (*h)(event);
    std::free(event);
  }
  if (xcb_connection_has_error(connection_)) {
    QLOG_ERROR("the connection to the X server was lost");
    notifier_->setEnabled(false);
  }
  xcb_flush(connection_);
}

}  // namespace quillet
