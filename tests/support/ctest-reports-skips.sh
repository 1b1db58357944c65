#!/usr/bin/env bash
# Runs the bus tests through ctest without a session bus: ctest must report them as skipped (not as
# passed), and the skip check must fail under CI=true and only list them otherwise.
set -euo pipefail
tests_dir=${1:?tests build folder}
check=${2:?check-skips.sh}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Without DBUS_SESSION_BUS_ADDRESS the bus tests skip. ctest runs in the tests folder so that its
# Testing/ logs stay apart from those of the run this test belongs to.
env -u DBUS_SESSION_BUS_ADDRESS ctest --test-dir "$tests_dir" -R '^DBusDistributedCenter\.Reaches' \
  >"$out/ctest.log" 2>&1 || { cat "$out/ctest.log"; echo "FAIL: ctest failed"; exit 1; }
cat "$out/ctest.log"
grep -q '(Skipped)$' "$out/ctest.log" || { echo "FAIL: ctest did not report the skipped test as skipped"; exit 1; }
if grep -q 'DBusDistributedCenter.*Passed' "$out/ctest.log"; then echo "FAIL: the skipped test is shown as passed"; exit 1; fi

details="$tests_dir/Testing/Temporary/LastTest.log"
env -u CI bash "$check" "$out/ctest.log" "$details" | tee "$out/listed.log"
grep -q 'DBusDistributedCenter.ReachesAnotherProcessOnTheSessionBus (needs a session bus' "$out/listed.log" ||
  { echo "FAIL: the skip is listed without its reason"; exit 1; }
if CI=true bash "$check" "$out/ctest.log"; then
  echo "FAIL: a skipped bus test under CI=true went unnoticed"
  exit 1
fi
env -u CI bash "$check" "$out/ctest.log" >/dev/null || { echo "FAIL: outside CI a skip is only listed"; exit 1; }
echo "ok"
