// startwatch: starts one program and times, from its exec, the embedding of its tray icon into the
// tray host and the mapping of its first note-sized top-level window; then reads its resident memory a
// fixed time after both have appeared. Prints one line: "tray_ms window_ms handover_ms rss_kib"
// ("-" for what did not happen before the time-out).
//
// Every top-level window is followed from its CreateNotify on the root, so nothing is polled: a
// ReparentNotify into the tray host's window tree is the embedding, a MapNotify of a window still
// outside that tree is a shown window.
//
//   startwatch --tray WINDOW [--handover] [--settle MS] [--timeout MS] [--exclude NAME]... -- CMD ARGS...
//
// --handover: once the tray icon is in (or, without one, after the time-out's first half), starts
// CMD ARGS again, the way a second start brings a running instance's window forward.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return a;
}

std::string windowName(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
  for (auto [prop, type] : {std::pair{netWmName, utf8}, std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 256), nullptr);
    std::string name;
    if (r && xcb_get_property_value_length(r) > 0)
      name.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    if (!name.empty()) return name;
  }
  return {};
}

// True when w is the tray host's window or lies inside it.
bool insideTray(xcb_connection_t* c, xcb_window_t w, xcb_window_t tray, xcb_window_t root) {
  while (w != XCB_WINDOW_NONE && w != root) {
    if (w == tray) return true;
    auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!r) return false;
    w = r->parent;
    std::free(r);
  }
  return false;
}

// The process that owns w, from _NET_WM_PID; 0 when the window does not say.
pid_t windowPid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid) {
  auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  pid_t pid = 0;
  if (r && xcb_get_property_value_length(r) >= 4) pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(r)));
  std::free(r);
  return pid;
}

long rssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

pid_t spawn(char** argv) {
  // The program's own output goes to stderr: stdout carries only the result line.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::perror("startwatch: spawn");
    return -1;
  }
  return pid;
}

std::string field(std::optional<double> v) {
  if (!v) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", *v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  xcb_window_t tray = XCB_WINDOW_NONE;
  bool handover = false;
  double settleMs = 1000, timeoutMs = 10000;
  std::vector<std::string> excluded;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tray" && i + 1 < argc) tray = std::strtoul(argv[++i], nullptr, 0);
    else if (a == "--handover") handover = true;
    else if (a == "--settle" && i + 1 < argc) settleMs = std::atof(argv[++i]);
    else if (a == "--timeout" && i + 1 < argc) timeoutMs = std::atof(argv[++i]);
    else if (a == "--exclude" && i + 1 < argc) excluded.emplace_back(argv[++i]);
    else if (a == "--") { ++i; break; }
    else { std::fprintf(stderr, "startwatch: unknown argument %s\n", a.c_str()); return 2; }
  }
  if (i >= argc) { std::fprintf(stderr, "startwatch: no command\n"); return 2; }
  char** command = argv + i;

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) { std::fprintf(stderr, "startwatch: no X display\n"); return 2; }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
  const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING"),
                   netWmPid = atom(c, "_NET_WM_PID");
  xcb_flush(c);

  const double start = nowMs();
  const pid_t pid = spawn(command);
  if (pid < 0) return 2;

  std::set<xcb_window_t> followed, bypassing;
  std::optional<double> trayMs, windowMs, handoverMs;
  bool handedOver = false;
  pid_t second = -1;
  auto follow = [&](xcb_window_t w) {
    if (!followed.insert(w).second) return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
  };
  auto considerMapped = [&](xcb_window_t w) {
    if (windowMs || bypassing.count(w) || windowPid(c, w, netWmPid) != pid || insideTray(c, w, tray, root)) return;
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool noteSized = g && g->width >= 64 && g->height >= 64;
    std::free(g);
    if (!noteSized) return;
    const std::string name = windowName(c, w, netWmName, utf8);
    for (const auto& x : excluded)
      if (name == x) return;
    windowMs = nowMs() - start;
  };

  const int fd = xcb_get_file_descriptor(c);
  while (true) {
    const double elapsed = nowMs() - start;
    if (elapsed > timeoutMs) break;
    if (windowMs && (trayMs || tray == XCB_WINDOW_NONE)) break;
    if (handover && !handedOver && (trayMs || elapsed > timeoutMs / 2)) {
      // Not waited for here: the window may map while the second start is still on its way out.
      handedOver = true;
      handoverMs = nowMs() - start;
      second = spawn(command);
    }
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) break;
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(fd, &fds);
      timeval tv{0, 2000};
      select(fd + 1, &fds, nullptr, nullptr, &tv);
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) { std::fprintf(stderr, "startwatch: the program ended early\n"); break; }
      continue;
    }
    switch (e->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
        // Tray icons may bypass the window manager, so those are followed too, but never count as shown.
        if (ev->parent == root) {
          follow(ev->window);
          if (ev->override_redirect) bypassing.insert(ev->window);
          xcb_flush(c);
          // Already mapped before the mask took hold: count it now.
          auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ev->window), nullptr);
          if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) considerMapped(ev->window);
          std::free(a);
        }
        break;
      }
      case XCB_REPARENT_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
        if (!trayMs && tray != XCB_WINDOW_NONE && followed.count(ev->window) &&
            windowPid(c, ev->window, netWmPid) == pid && insideTray(c, ev->parent, tray, root))
          trayMs = nowMs() - start;
        break;
      }
      case XCB_MAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (ev->window == ev->event && followed.count(ev->window)) considerMapped(ev->window);
        break;
      }
      default:
        break;
    }
    std::free(e);
  }

  long rss = -1;
  if (windowMs || trayMs) {
    usleep(static_cast<useconds_t>(settleMs * 1000));
    rss = rssKiB(pid);
  }
  if (second > 0) waitpid(second, nullptr, 0);
  kill(pid, SIGTERM);
  bool ended = false;
  for (int n = 0; n < 200 && !ended; ++n) {
    ended = waitpid(pid, nullptr, WNOHANG) == pid;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::printf("%s %s %s %s\n", field(trayMs).c_str(), field(windowMs).c_str(), field(handoverMs).c_str(),
              rss >= 0 ? std::to_string(rss).c_str() : "-");
  xcb_disconnect(c);
  return (windowMs || trayMs) ? 0 : 1;
}
