#!/usr/bin/env bash
# Runs every benchmark and prints one line per figure: its name, value, unit, target and whether
# the target is met, so that a reader sees at a glance where Quillet stands. Always exits 0 once it
# has run (machines are noisy); the benchmarks' own output goes to the log named at the end.
#
#   bench/run.sh [REGEX]    only the figures whose name matches REGEX (and only the programs they
#                           need); QUILLET_BUILD_DIR (default build/), QUILLET_JOBS for the build,
#                           QUILLET_BENCH_REPETITIONS (default 5) runs of each Google Benchmark.
#
# Registering a figure: add a line to a file in bench/targets/ (one file per benchmark program,
# named after it, so that programs never share a file). Columns, separated by blanks:
#
#   figure   program   benchmark   measure   stat   unit   cmp   target
#
#   figure     the name printed, dotted lower case: "search.note_text", "rtf.decode_100kb".
#   program    a Google Benchmark program of bench/ by its target name ("bench_SearchBench"),
#              or a script, by its path from the top of the tree ("bench/startup/run.sh").
#   benchmark  for a program, the benchmark's full name as it prints it ("BM_Decode/100KB",
#              "BM_ReReadList/changed:1"); for a script, the NAME of its "figure" lines.
#   measure    for a program: real_time, cpu_time, or a user counter's name. A counter is taken
#              in the unit after a colon ("per_request:s" is in seconds), else in the figure's unit.
#              "real_time/BM_Other" (any measure, then a slash and another benchmark of the same
#              program) is the ratio of the two, each taken by `stat` first. For a script: "-".
#   stat       how the repetitions (or a script's several lines of one figure) make one value:
#              median, mean, min or max. "max" of a per-run worst is "every run" under the target.
#   unit       what is printed: ms, us, ns, s (times convert), KiB, MiB (sizes convert), x (ratio),
#              or any other word, taken as it comes.
#   cmp target the target: "<=" 10, "<" 1, ">=", ">". A target of "-" reports the figure (a
#              baseline, say) and says "info" instead of met or missed.
#
# A script (anything that is not a Google Benchmark program) is run once, with bash, from the top
# of the tree, after the build, with QUILLET_BUILD_DIR exported. It prints on standard output lines
#
#   figure NAME VALUE UNIT        one measured value (VALUE a plain number; UNIT as above)
#   skip REASON                   it could not measure here (no Xvfb, say): its figures say why
#
# and anything else, which goes to the log. It should exit 0; a figure it did not print is shown
# as not measured. A benchmark that skips itself (SkipWithError) is shown the same way.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export QUILLET_BUILD_DIR=${QUILLET_BUILD_DIR:-$top/build}
build=$QUILLET_BUILD_DIR
repetitions=${QUILLET_BENCH_REPETITIONS:-5}
filter=${1:-}

mkdir -p "$build/bench"
log="$build/bench/run.log"
: >"$log"
echo "bench: building (log: $log)"
if ! bash "$top/scripts/build.sh" >>"$log" 2>&1; then
  echo "bench: the build failed; see $log" >&2
  exit 1
fi

exec python3 - "$top" "$build" "$repetitions" "$filter" "$log" <<'EOF'
import glob, json, os, re, statistics, subprocess, sys

top, build, repetitions, filt, log_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
log = open(log_path, "a")

TIME = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SIZE = {"B": 1.0, "KiB": 1024.0, "MiB": 1024.0 ** 2, "GiB": 1024.0 ** 3}

def convert(value, unit, to):
    if unit == to: return value
    for table in (TIME, SIZE):
        if unit in table and to in table: return value * table[unit] / table[to]
    raise ValueError(f"cannot convert {unit} to {to}")

# --- the registered figures ---------------------------------------------------------------------
rows, problems = [], []
for path in sorted(glob.glob(os.path.join(top, "bench", "targets", "*.txt"))):
    for number, line in enumerate(open(path), 1):
        line = line.split("#", 1)[0].strip()
        if not line: continue
        cols = line.split()
        where = f"{os.path.relpath(path, top)}:{number}"
        if len(cols) != 8 or cols[4] not in ("median", "mean", "min", "max") \
                or cols[6] not in ("<=", "<", ">=", ">") and cols[7] != "-":
            problems.append(f"{where}: not 'figure program benchmark measure stat unit cmp target': {line}")
            continue
        name, program, bench, measure, stat, unit, cmp, target = cols
        if target != "-":
            try: target = float(target)
            except ValueError:
                problems.append(f"{where}: the target is not a number: {line}")
                continue
        if filt and not re.search(filt, name): continue
        rows.append(dict(name=name, program=program, bench=bench, measure=measure, stat=stat, unit=unit,
                         cmp=cmp, target=target, where=where))

def is_script(program): return "/" in program

# --- running the programs -----------------------------------------------------------------------
# Every Google Benchmark program of bench/ runs (unless a filter picks figures), registered or not.
programs = sorted({os.path.basename(p)[:-4] for p in glob.glob(os.path.join(top, "bench", "*.cpp"))})
programs = ["bench_" + p for p in programs]
wanted = [p for p in programs if not filt or any(r["program"] == p for r in rows)]
wanted += sorted({r["program"] for r in rows if r["program"] not in wanted})

runs = {}     # program -> {benchmark -> [run dicts]} or, for a script, {figure -> [(value, unit)]}
failed = {}   # program or (program, benchmark) -> reason
env = dict(os.environ, QUILLET_BUILD_DIR=build)

def load():
    with open("/proc/loadavg") as f: return " ".join(f.read().split()[:3])

print(f"bench: load average {load()} on {os.cpu_count()} CPUs; {repetitions} repetitions of each benchmark", flush=True)
for program in wanted:
    print(f"bench: running {program}", file=sys.stderr, flush=True)
    print(f"\n===== {program}", file=log, flush=True)
    if is_script(program):
        script = os.path.join(top, program)
        if not os.path.isfile(script):
            failed[program] = f"{program} does not exist"
            continue
        p = subprocess.run(["bash", script], cwd=top, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=log, text=True)
        figures, skips = {}, []
        for line in p.stdout.splitlines():
            print(line, file=log)
            parts = line.split()
            if len(parts) == 4 and parts[0] == "figure":
                try: figures.setdefault(parts[1], []).append((float(parts[2]), parts[3]))
                except ValueError: print(f"bench: not a number in {line!r}", file=log)
            elif parts and parts[0] == "skip":
                skips.append(line[4:].strip())
        runs[program] = figures
        if skips: failed[program] = "; ".join(skips)
        elif p.returncode != 0: failed[program] = f"exited {p.returncode} (see the log)"
        continue
    binary = os.path.join(build, "bench", program)
    if not os.access(binary, os.X_OK):
        failed[program] = f"{binary} was not built"
        continue
    out = os.path.join(build, "bench", program + ".json")
    if os.path.exists(out): os.remove(out)
    p = subprocess.run([binary, f"--benchmark_repetitions={repetitions}", f"--benchmark_out={out}",
                        "--benchmark_out_format=json"], cwd=top, env=env, stdin=subprocess.DEVNULL,
                       stdout=log, stderr=log)
    try:
        data = json.load(open(out))
    except (OSError, ValueError) as e:
        failed[program] = f"exited {p.returncode}, no results (see the log)"
        continue
    benches = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration": continue
        name = b.get("run_name", b["name"])
        # A benchmark is registered with or without the run options it prints ("/iterations:3").
        bare = re.sub(r"(/(iterations|repeats|threads|min_time|min_warmup_time):[^/]*|/(real|manual|process)_time)+$", "", name)
        for key in {name, bare}:
            if b.get("error_occurred"): failed[(program, key)] = b.get("error_message", "skipped")
            else: benches.setdefault(key, []).append(b)
    runs[program] = benches

# --- one value per figure -----------------------------------------------------------------------
def reduce(values, stat):
    return {"median": statistics.median, "mean": statistics.mean, "min": min, "max": max}[stat](values)

def measured(program, bench, measure, stat, unit):
    """The value of `measure` of `bench`, reduced by `stat`, in `unit`; or raises LookupError(why)."""
    if (program, bench) in failed: raise LookupError(failed[(program, bench)])
    entries = runs.get(program, {}).get(bench)
    if not entries: raise LookupError(f"{program} ran no {bench}")
    if measure in ("real_time", "cpu_time"):
        values = [convert(e[measure], e["time_unit"], unit) for e in entries]
    else:
        counter, _, own = measure.partition(":")
        if counter not in entries[0]: raise LookupError(f"{bench} has no counter {counter}")
        values = [convert(e[counter], own or unit, unit) for e in entries]
    return reduce(values, stat)

def value_of(r):
    program = r["program"]
    if program in failed: raise LookupError(failed[program])
    if is_script(program):
        got = runs.get(program, {}).get(r["bench"])
        if not got: raise LookupError(f"{program} printed no figure {r['bench']}")
        return reduce([convert(v, u, r["unit"]) for v, u in got], r["stat"])
    measure, _, other = r["measure"].partition("/")
    value = measured(program, r["bench"], measure, r["stat"], r["unit"] if not other else "s")
    if not other: return value
    base = measured(program, other, measure, r["stat"], "s")
    if base == 0: raise LookupError(f"{other} measured 0")
    return value / base

def fmt(v):
    return f"{v:.3g}" if abs(v) < 1 else f"{v:.4g}" if abs(v) < 1000 else f"{v:.0f}"

holds = {"<=": lambda v, t: v <= t, "<": lambda v, t: v < t, ">=": lambda v, t: v >= t, ">": lambda v, t: v > t}
counts = {"met": 0, "missed": 0, "info": 0}
print()
for r in rows:
    target = "-" if r["target"] == "-" else f"{r['cmp']} {fmt(r['target'])}"
    try:
        v = value_of(r)
        value = fmt(v)
        verdict = "info" if r["target"] == "-" else "met" if holds[r["cmp"]](v, r["target"]) else "missed"
    except (LookupError, ValueError, KeyError) as e:
        value = "-"
        verdict = "info" if r["target"] == "-" else "missed"
        verdict += f" (not measured: {e.args[0] if e.args else e})"
    counts[verdict.split()[0]] += 1
    print(f"{r['name']:<44} {value:>10} {r['unit']:<5} {target:<10} {verdict}", flush=True)

print(f"\nbench: {counts['met']} met, {counts['missed']} missed, {counts['info']} for information; "
      f"load average now {load()}; the programs' output is in {log_path}")
for p in problems: print(f"bench: ignored {p}")
sys.exit(0)
EOF
