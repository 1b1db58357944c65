#!/usr/bin/env bash
# Real-path bench of the context: Quillet built from the tree on a private X server (Xvfb +
# openbox + a session bus), two xterms in two folders, switched between N times with xdotool.
# Per change: Quillet's CPU (utime+stime of /proc/PID/stat), its children's CPU (cutime+cstime:
# the retrieval scripts it waited for), how often the script ran (the debug log's "Retrieved
# docID" lines), the time from the switch to the note of the folder loaded (the debug log's
# "Loaded the note" line against the clock read just before the switch), and Quillet's RSS
# before and after. Then the same switches again with many idle processes running: the time
# until the note is loaded must not depend on them.
#
#   bench/contextpath/run.sh [N]     (default 1000; QUILLET_BENCH_EXTRA_PROCESSES, default 600;
#                                     QUILLET_BENCH_SETTLE_MS, the pause after each change, default 60)
#
# Prints "figure NAME VALUE UNIT" lines for bench/run.sh (and "skip REASON" where it cannot
# run), and a summary for people. Not run by CI.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUILLET_BUILD_DIR:-$top/build}
changes=${1:-1000}
extra=${QUILLET_BENCH_EXTRA_PROCESSES:-600}
settle=${QUILLET_BENCH_SETTLE_MS:-60}

for tool in Xvfb openbox xterm xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "skip $tool is not installed"; exit 0; }
done
[[ -f /usr/share/applications/debian-xterm.desktop ]] || { echo "skip xterm has no desktop entry (debian-xterm)"; exit 0; }
[[ -f "$build/build.ninja" ]] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quillet >/dev/null
app="$build/src/quillet"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --fork --address="unix:path=$scratch/bus" --print-address=3 --print-pid=4 3>"$scratch/bus.addr" 4>"$scratch/bus.pid"
export DBUS_SESSION_BUS_ADDRESS=$(cat "$scratch/bus.addr")
pids+=($(cat "$scratch/bus.pid"))

home="$scratch/home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/home" "$scratch/alpha" "$scratch/beta"
mkdir -p -m 700 "$home/runtime"
export HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" TZ=UTC QT_QPA_PLATFORM=xcb
# Debug mode has the log say what each retrieval found and which note was loaded.
cat >"$XDG_CONFIG_HOME/com.quilletapp.Quillet.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>DebugMode</key><true/></dict></plist>
PLIST
log="$scratch/quillet.log"
"$app" >"$log" 2>&1 &
quillet=$!
pids+=($quillet)
for _ in $(seq 300); do grep -q "installing" "$log" 2>/dev/null && break; sleep 0.1; done

alpha=$(cd "$scratch/alpha" && pwd -P)
beta=$(cd "$scratch/beta" && pwd -P)
(cd "$alpha" && exec xterm -class AlphaTerm -geometry 40x10+20+300 -e sleep 100000) &
pids+=($!)
(cd "$beta" && exec xterm -class BetaTerm -geometry 40x10+400+300 -e sleep 100000) &
pids+=($!)
alphaWin=$(xdotool search --sync --onlyvisible --class AlphaTerm | head -1)
betaWin=$(xdotool search --sync --onlyvisible --class BetaTerm | head -1)

retrieved() { grep -c "Retrieved docID $1 for" "$log" || true; }
loaded() { grep -cF "Loaded the note of debian-xterm $1 (" "$log" || true; }
# The last "Loaded the note" line of a folder, as milliseconds since the epoch.
loadedAtMs() {
  local stamp
  stamp=$(grep -F "Loaded the note of debian-xterm $1 (" "$log" | tail -1 | cut -c1-23)
  date -u -d "$stamp" +%s%3N
}
cpu() { awk '{ sub(/.*\) /, ""); print $12 + $13, $14 + $15 }' "/proc/$quillet/stat"; }  # ticks: own, children
rssKiB() { awk '/^VmRSS:/ { print $2 }' "/proc/$quillet/status"; }

# Switches to each window in turn, waiting each time for its folder's note; "loaded ms" per line.
switch() {
  local n=$1 i win folder before t0
  for ((i = 0; i < n; i++)); do
    if ((i % 2)); then win=$alphaWin folder=$alpha; else win=$betaWin folder=$beta; fi
    before=$(loaded "$folder")
    t0=$(date +%s%3N)
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    for _ in $(seq 400); do (($(loaded "$folder") > before)) && break; sleep 0.005; done
    echo $(($(loadedAtMs "$folder") - t0))
    sleep "$(awk -v ms="$settle" 'BEGIN { print ms / 1000 }')"
  done
}

switch 2 >/dev/null  # warm-up: each terminal's folder once
if ! grep -q "Loaded the note of" "$log"; then
  echo "skip Quillet logged no loaded note (is the debug log of this build missing?)"
  exit 0
fi
ticks=$(getconf CLK_TCK)
read -r ownBefore childrenBefore < <(cpu)
runsBefore=$(($(retrieved "$alpha") + $(retrieved "$beta")))
rssStart=$(rssKiB)
switch "$changes" >"$scratch/loaded.txt"
read -r ownAfter childrenAfter < <(cpu)
runsAfter=$(($(retrieved "$alpha") + $(retrieved "$beta")))
rssEnd=$(rssKiB)

# The same again with many more processes running.
for ((i = 0; i < extra; i++)); do sleep 100000 & pids+=($!); done
crowded=$((changes < 100 ? changes : 100))
switch "$crowded" >"$scratch/loaded-crowded.txt"

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v own=$((ownAfter - ownBefore)) -v children=$((childrenAfter - childrenBefore)) -v n="$changes" -v hz="$ticks" \
  -v runs=$((runsAfter - runsBefore)) -v rss0="$rssStart" -v rss1="$rssEnd" -v loaded="$(median "$scratch/loaded.txt")" \
  -v crowdedLoaded="$(median "$scratch/loaded-crowded.txt")" -v extra="$extra" 'BEGIN {
  printf "figure contextpath.cpu_quillet %.3f ms\n", own * 1000 / hz / n
  printf "figure contextpath.cpu_children %.3f ms\n", children * 1000 / hz / n
  printf "figure contextpath.script_runs %.3f runs\n", runs / n
  printf "figure contextpath.note_loaded %.1f ms\n", loaded
  printf "figure contextpath.note_loaded_crowded %.1f ms\n", crowdedLoaded
  printf "figure contextpath.rss_start %.1f MiB\n", rss0 / 1024
  printf "figure contextpath.rss_growth %.2f MiB\n", (rss1 - rss0) / 1024
  printf "\n%d changes: Quillet %.2f ms CPU each, its scripts %.2f ms; %.2f script runs each; note loaded %.1f ms (median), %.1f ms with %d more processes; RSS %.1f -> %.1f MiB\n", \
    n, own * 1000 / hz / n, children * 1000 / hz / n, runs / n, loaded, crowdedLoaded, extra, rss0 / 1024, rss1 / 1024
}'
