#!/usr/bin/env bash
# Reads a ctest log (its standard output) and lists the tests that were skipped, each with its reason
# when ctest's LastTest.log is given as well. Under CI=true a
# skipped test that needs a desktop or a session bus is an error: CI installs all they need, so such
# a skip means the test did not run where it must. Exits non-zero then.
# Suites that need a desktop or a bus carry "Desktop" or "Bus" in their names; the others are named here.
set -euo pipefail
log=${1:?usage: check-skips.sh CTEST_LOG [LAST_TEST_LOG]}
details=${2:-}
must_run=${QUILLET_CI_MUST_RUN:-'^[A-Za-z0-9_]*(Desktop|Bus|SingleInstance|ShellResources)[A-Za-z0-9_]*\.'}

# ctest ends with "The following tests did not run:" and lines "  12 - Suite.Name (Skipped)".
mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (Skipped)$/\1/p' "$log")
[[ ${#skipped[@]} -eq 0 ]] && exit 0
echo "check-skips: ${#skipped[@]} test(s) skipped:"
for name in "${skipped[@]}"; do
  reason=
  if [[ -f "$details" ]]; then
    # GoogleTest writes "file:line: Skipped" and the reason on the next line.
    reason=$(awk -v name="$name" '
      /^[0-9]+\/[0-9]+ Testing: / { current = substr($0, index($0, "Testing: ") + 9) }
      current == name && /: Skipped$/ { getline; print; exit }' "$details")
  fi
  echo "  $name${reason:+ ($reason)}"
done
[[ "${CI:-}" == "true" ]] || exit 0
mapfile -t missed < <(printf '%s\n' "${skipped[@]}" | grep -E "$must_run" || true)
[[ ${#missed[@]} -eq 0 ]] && exit 0
echo "check-skips: under CI these desktop or bus tests must run, but they skipped:" >&2
printf '  %s\n' "${missed[@]}" >&2
exit 1
