#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

class QSocketNotifier;

namespace quillet {

// Our own connection to the X server, separate from the toolkit's, read on the main thread
// whenever its socket has data. Back-ends register handlers for the events they care about.
class X11Connection {
 public:
  using EventHandler = std::function<void(const xcb_generic_event_t*)>;

  // No connection when no X server can be reached (`display` empty: $DISPLAY).
  static std::shared_ptr<X11Connection> open(const QByteArray& display = QByteArray());
  // The application's connection, opened on first use; null without an X server.
  static std::shared_ptr<X11Connection> shared();

  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* xcb() const { return connection_; }
  xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
  xcb_window_t root() const { return screen_->root; }
  int screenNumber() const { return screenNumber_; }
  xcb_atom_t atom(const char* name);

  int addEventHandler(EventHandler handler);
  void removeEventHandler(int token);

  // Sends what is buffered and makes sure events read meanwhile by replies get handled.
  void flush();
  // Handles every event that has arrived.
  void dispatchPending();

 private:
  X11Connection(xcb_connection_t* connection, int screenNumber);

  xcb_connection_t* connection_;
  int screenNumber_;
  xcb_screen_t* screen_ = nullptr;
  xcb_ewmh_connection_t ewmh_{};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QObject> context_;
  std::map<int, std::shared_ptr<EventHandler>> handlers_;
  std::map<QByteArray, xcb_atom_t> atoms_;
  int nextToken_ = 1;
  bool dispatchScheduled_ = false;
};

}  // namespace quillet
