#!/usr/bin/env bash
# Builds and runs Quillet. Without a display it starts a private X server (Xvfb with openbox),
# runs Quillet there for a few seconds and saves a screenshot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLET_BUILD_DIR:-$top/build}
bash "$top/scripts/build.sh"
app="$build/src/quillet"

# The file-manager badge modules and their emblem, where Nautilus, Nemo and Caja look for them (their
# system folders: none of them reads modules from anywhere else). A file manager started from now on
# shows the badges.
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" cmake --install "$build" --component badges >/dev/null
echo "run: installed the file-manager badge modules and the emblem-quillet icon"

if [[ -n "${DISPLAY:-}" ]]; then
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then exec dbus-run-session -- "$app"; fi
  exec "$app"
fi

scratch=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="$scratch/runtime"; mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$scratch/bus" 4>"$scratch/bus.pid"
  export DBUS_SESSION_BUS_ADDRESS=$(cat "$scratch/bus")
  pids+=($(cat "$scratch/bus.pid"))
fi

if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  pids+=($!)
fi

echo "run: no display; started Xvfb on $DISPLAY"
"$app" &
pids+=($!)
sleep 3
# A second start hands over to the running Quillet, which brings its note window forward.
"$app" || true
sleep "${QUILLET_RUN_SECONDS:-3}"
shot="$build/quillet-screenshot.png"
import -display "$DISPLAY" -window root "$shot"
echo "run: screenshot saved to $shot"
