#!/usr/bin/env bash
# Installs what is missing, then configures and builds Quillet in build/ (or $QUILLET_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLET_BUILD_DIR:-$top/build}
bash "$top/scripts/bootstrap.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QUILLET_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "${QUILLET_JOBS:-$(nproc)}"
