#!/usr/bin/env bash
# Builds Quillet and runs every test: under a private D-Bus session, with Qt offscreen and
# temporary HOME and XDG folders. Exits non-zero on any failure, and under CI=true also when a
# desktop or bus test skipped (scripts/check-skips.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLET_BUILD_DIR:-$top/build}
bash "$top/scripts/build.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,runtime}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

cd "$build"
status=0
dbus-run-session -- ctest --output-on-failure --no-tests=error -j "${QUILLET_JOBS:-$(nproc)}" "$@" \
  | tee "$scratch/ctest.log" || status=$?
bash "$top/scripts/check-skips.sh" "$scratch/ctest.log" "$build/Testing/Temporary/LastTest.log" || status=1
exit "$status"
