#!/usr/bin/env bash
# The floor checker on small trees: a clean one passes; upward and sideways includes, and a folder
# with no floor, fail the check, each named by its file and line.
set -euo pipefail
checker=$(realpath "${1:?path of tools/check-floors.py}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "${@:2}" >"$1"; }
fail() { echo "check-floors-selftest: $*" >&2; exit 1; }

put src/platform/P.h '#pragma once'
put src/store/S.cpp '#include "store/S.h"' '#include "platform/P.h"' '#include <QString>'
put src/store/S.h '#pragma once'
put src/widgets/W.cpp '#include "store/S.h"' '#include "W.moc"'
put src/shell/main.cpp '#include "widgets/W.h"' '#include "store/S.h"'
python3 "$checker" src >out.txt 2>&1 || fail "a clean tree failed: $(cat out.txt)"

put src/store/Up.cpp '#include "store/S.h"' '' '#include "shell/AppDelegate.h"'
put src/widgets/Across.cpp '// a comment' '#include "context/ContextObserver.h"'
put src/context/Rel.cpp '#include "../notewindow/N.h"'
put src/notewindow/N.h '#pragma once'
status=0
python3 "$checker" src >out.txt 2>/dev/null || status=$?
[[ $status == 1 ]] || fail "upward includes gave exit status $status, not 1"
for expected in 'src/store/Up.cpp:3: includes "shell/AppDelegate.h": shell/ is above store/' \
                'src/widgets/Across.cpp:2: includes "context/ContextObserver.h": context/ is on the same floor as widgets/' \
                'src/context/Rel.cpp:1: includes "../notewindow/N.h": notewindow/ is above context/'; do
  grep -qxF "$expected" out.txt || fail "missing: $expected; got: $(cat out.txt)"
done
[[ $(wc -l <out.txt) == 3 ]] || fail "more than the three faults: $(cat out.txt)"

rm src/store/Up.cpp src/widgets/Across.cpp src/context/Rel.cpp
put src/gadgets/G.cpp '#include "store/S.h"'
status=0
python3 "$checker" src >out.txt 2>/dev/null || status=$?
[[ $status == 1 ]] && grep -q '^src/gadgets: the folder has no floor' out.txt || fail "a folder with no floor passed: $(cat out.txt)"
echo "check-floors-selftest: passed"
