#!/usr/bin/env bash
# Start-up bench: Quillet against xpad and gnote on a private X server (Xvfb + openbox + trayer + a
# session bus). For each program, several runs with fresh HOME/XDG folders, interleaved so that a
# change of machine load falls on every program alike; one warm-up run of each is not counted.
# Measured by startwatch from the exec: the tray icon reparented into trayer, the first note-sized
# top-level window mapped, and VmRSS a fixed time after both.
#
#   bench/startup/run.sh [RUNS]        (default 9; QUILLET_BENCH_SETTLE_MS, default 1000;
#                                       QUILLET_BENCH_PROGRAMS, default "quillet xpad gnote")
#
# How each one is brought to show a note window at first start:
#   quillet           its note window starts hidden; a second start hands over and brings it
#                     forward (as scripts/run.sh does), issued as soon as the tray icon is in,
#                     so its window time includes that second process.
#   xpad --new        a first start shows only its help window (not counted); --new adds a pad.
#   gnote --new-note  a first start shows the search window; --new-note shows a note. gnote 43
#                     has no tray icon.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here="$top/bench/startup"
build=${QUILLET_BUILD_DIR:-$top/build}
runs=${1:-9}
settle=${QUILLET_BENCH_SETTLE_MS:-1000}

# The peers are the bench's own packages; CI never installs them.
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/deps.txt" | grep -v '^$')
missing=()
for pkg in "${wanted[@]}"; do
  [[ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" == "install ok installed" ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  echo "bench: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$top/scripts/bootstrap.sh"
command -v Xvfb >/dev/null || { echo "skip Xvfb is not installed"; exit 0; }
[[ -f "$build/build.ninja" ]] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quillet startwatch >/dev/null
app="$build/src/quillet"
watch="$build/bench/startup/startwatch"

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
trayer --edge top --align right --widthtype request --height 24 >"$scratch/trayer.log" 2>&1 &
pids+=($!)
tray=
for _ in $(seq 200); do
  tray=$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -1 || true)
  [[ -n "$tray" ]] && break
  sleep 0.1
done
[[ -n "$tray" ]] || { echo "bench: trayer did not come up" >&2; cat "$scratch/trayer.log" >&2; xwininfo -root -tree | head -20 >&2; ps -o pid,stat,cmd -p "${pids[*]}" >&2; exit 1; }

read -r -a names <<<"${QUILLET_BENCH_PROGRAMS:-quillet xpad gnote}"
declare -A cmd=([quillet]="$app" [xpad]="xpad --new" [gnote]="gnote --new-note")
declare -A opts=([quillet]="--handover" [xpad]="--exclude Help" [gnote]="")

one_run() {  # one_run NAME → "tray window handover rss" on stdout
  local name=$1 home
  home=$(mktemp -d "$scratch/home.XXXXXX")
  mkdir -p -m 700 "$home/runtime"
  # shellcheck disable=SC2086
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
    "$watch" --tray "$tray" --settle "$settle" ${opts[$name]} -- ${cmd[$name]} 2>>"$scratch/$name.log" || true
  rm -rf "$home"
  # What the last program leaves behind (its bus names, the tray's re-layout) settles before the next.
  sleep 0.5
}

echo "bench: load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs; $runs runs each, VmRSS ${settle} ms after"
for name in "${names[@]}"; do one_run "$name" >/dev/null; done  # warm-up: file caches, fontconfig
for ((r = 0; r < runs; r++)); do
  for name in "${names[@]}"; do one_run "$name" >>"$scratch/$name.txt"; done
done
echo "bench: load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$scratch" "${names[@]}" <<'EOF'
import statistics, sys
scratch, names = sys.argv[1], sys.argv[2:]
cols = ["tray_ms", "window_ms", "rss_mib"]
med, raw = {}, {}
for n in names:
    rows = [l.split() for l in open(f"{scratch}/{n}.txt") if l.strip()]
    vals = {c: [] for c in cols}
    for t, w, _h, rss in rows:
        if t != "-": vals["tray_ms"].append(float(t))
        if w != "-": vals["window_ms"].append(float(w))
        if rss != "-": vals["rss_mib"].append(int(rss) / 1024)
    raw[n] = vals
    med[n] = {c: (statistics.median(v) if v else None) for c, v in vals.items()}
peers = [n for n in names if n != "quillet"] or names
def cell(n, c):
    v = med[n][c]
    if v is None: return "n/a"
    best = min((med[p][c] for p in peers if med[p][c] is not None), default=None)
    return f"{v:8.1f} ({v / best:4.2f}x)" if best else f"{v:8.1f}"
print("\nmedians; in brackets the ratio to the fastest (smallest) peer")
print(f"{'program':<18}{'tray icon ms':>20}{'note window ms':>20}{'VmRSS MiB':>20}{'runs':>6}")
label = {"quillet": "quillet", "xpad": "xpad --new", "gnote": "gnote --new-note"}
for n in names:
    print(f"{label[n]:<18}" + "".join(f"{cell(n, c):>20}" for c in cols) + f"{len(raw[n]['window_ms']):>6}")
print("\nall runs (tray / window ms):")
for n in names:
    print(f"  {n:<8} tray {[round(x) for x in raw[n]['tray_ms']]} window {[round(x) for x in raw[n]['window_ms']]}")
q = med.get("quillet", {})
verdict = []
for c, limit in (("window_ms", 150), ("rss_mib", 45)):
    if q.get(c) is not None:
        verdict.append(f"{c} {q[c]:.1f} {'<' if q[c] < limit else '>='} {limit}")
print("\ntargets: " + "; ".join(verdict))
# For bench/run.sh: Quillet's medians, and the ratio to the best peer (fastest, smallest) where there is one.
figures = {"tray_ms": ("startup.tray_icon", "ms"), "window_ms": ("startup.note_window", "ms"),
           "rss_mib": ("startup.rss", "MiB")}
for c, (name, unit) in figures.items():
    if q.get(c) is None: continue
    print(f"figure {name} {q[c]:.2f} {unit}")
    best = min((med[p][c] for p in names if p != "quillet" and med[p][c] is not None), default=None)
    if best: print(f"figure {name}_vs_best_peer {q[c] / best:.3f} x")
EOF
