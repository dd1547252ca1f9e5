#!/usr/bin/env bash
# Runs zorvane-bench with repetitions and prints each figure that has a goal beside its goal.
#
#   bench/report.sh [--smoke] [--repetitions N] [path/to/zorvane-bench]
#   bench/report.sh --instructions [--keep DIR] [path/to/zorvane-bench]
#
# The default binary is build/zorvane-bench. Every timed ratio compares two benchmarks of the
# same run (medians over the repetitions, interleaved in random order), with the spread of the
# repetitions beside it. --smoke runs each benchmark a few iterations only, to show that it still
# works: it fails when a benchmark reports an error, never on a timing.
#
# --instructions runs the update and CPU-side draw benchmarks and their floors under valgrind's
# callgrind, counting only the instructions of the measured parts on the measuring thread, and
# prints the ratios per frame: they judge the small ratios, which timing on a shared machine
# cannot. About ten minutes. --keep DIR keeps the callgrind dumps there, one per measured
# window, for callgrind_annotate.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
smoke=0
instructions=0
keep=""
repetitions=10
bench=""
while (($# > 0)); do
    case $1 in
    --smoke) smoke=1 ;;
    --instructions) instructions=1 ;;
    --keep)
        keep=$2
        shift
        ;;
    --repetitions)
        repetitions=$2
        shift
        ;;
    *) bench=$1 ;;
    esac
    shift
done
bench=${bench:-$here/../build/zorvane-bench}
if [[ ! -x $bench ]]; then
    echo "No benchmark at $bench: build it first (scripts/setup.sh)." >&2
    exit 1
fi
bench_dir=$(cd "$(dirname "$bench")" && pwd)
bench=$bench_dir/$(basename "$bench")

if ((instructions)); then
    # Enough time for whole windows of frames under valgrind; only finished windows are dumped.
    args=(--benchmark_min_time=0.05
        "--benchmark_filter=^BM_(LevelUpdate|PhysicsFloor|LevelDrawCpu|DrawFloorCpu)/")
elif ((smoke)); then
    args=(--benchmark_min_time=0.001 --benchmark_repetitions=2
        "--benchmark_filter=^BM_(Level|Physics|Draw|Frame|Build|Registry(Churn|RemoveAll)?/(10|100|1000)(/manual_time)?$)")
else
    args=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true)
fi

json=$(mktemp "${TMPDIR:-/tmp}/zorvane-bench.XXXXXX")

# SFML needs a display; without one, the run goes to a virtual one. The game reads ../Assets
# from its working directory, so it runs from the binary's folder.
log=$(mktemp "${TMPDIR:-/tmp}/zorvane-bench-log.XXXXXX")
dumps=$(mktemp -d "${TMPDIR:-/tmp}/zorvane-callgrind.XXXXXX")
trap 'rm -rf "$json" "$log" "$dumps"' EXIT
if ((instructions)); then
    if ! command -v valgrind >/dev/null; then
        echo "--instructions needs valgrind (scripts/setup.sh installs it)." >&2
        exit 1
    fi
    # Collection starts off: the benchmark switches it on for exactly the measured parts.
    bench_command=(valgrind --tool=callgrind --collect-atstart=no
        "--callgrind-out-file=$dumps/callgrind.out.%p" "$bench")
else
    bench_command=("$bench")
fi
run() {
    if ! (cd "$bench_dir" && "$@" --benchmark_out="$json" --benchmark_out_format=json) \
        >"$log" 2>&1; then
        cat "$log" >&2
        echo "zorvane-bench failed." >&2
        exit 1
    fi
}
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    run "${bench_command[@]}" "${args[@]}"
else
    run xvfb-run -a -s "-screen 0 1600x1200x24" "${bench_command[@]}" "${args[@]}"
fi

if ((instructions)); then
    if [[ -n $keep ]]; then
        mkdir -p "$keep"
        cp "$dumps"/callgrind.out.*.* "$keep"/
    fi
    python3 - "$dumps" <<'PYTHON'
import glob
import re
import sys

totals = {}
for path in glob.glob(sys.argv[1] + "/callgrind.out.*.*"):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    name = re.search(r"^desc: Trigger: Client Request: (\S+) frames=(\d+)$", text, re.M)
    summary = re.search(r"^summary: (\d+)", text, re.M)
    if not name or not summary:
        continue  # the dump at the program's end, with nothing collected
    entry = totals.setdefault(name.group(1), [0, 0, 0])
    entry[0] += int(summary.group(1))
    entry[1] += int(name.group(2))
    entry[2] += 1

def per_frame(name):
    entry = totals.get(name)
    return entry[0] / entry[1] if entry and entry[1] else None

print("Instructions per measured frame (callgrind, the measuring thread only)\n")
failed = False
for level in (1, 2):
    print(f"Level {level}")
    for label, game, floor in (("update / physics floor", "BM_LevelUpdate", "BM_PhysicsFloor"),
                               ("draw cpu / draw floor", "BM_LevelDrawCpu", "BM_DrawFloorCpu")):
        a, b = per_frame(f"{game}/{level}"), per_frame(f"{floor}/{level}")
        if a is None or b is None:
            print(f"  {label:<24} missing: no finished window was counted")
            failed = True
            continue
        ratio = a / b
        mark = "met" if ratio <= 1.03 else "NOT MET"
        frames = totals[f"{game}/{level}"][1], totals[f"{floor}/{level}"][1]
        print(f"  {label:<24} {ratio:.4f}   goal <= 1.03 {mark:<8} ({a:,.0f} / {b:,.0f} per frame,"
              f" {frames[0]} / {frames[1]} frames)")
    print()
sys.exit(1 if failed else 0)
PYTHON
    if [[ -n $keep ]]; then
        echo "The dumps are in $keep: callgrind_annotate --inclusive=yes $keep/callgrind.out.<pid>.<n>"
    fi
    exit
fi

python3 - "$json" "$smoke" <<'PYTHON'
import json
import sys

path, smoke = sys.argv[1], sys.argv[2] == "1"
with open(path) as f:
    report = json.load(f)

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
errors = []
samples = {}
fits = {}  # Google Benchmark's complexity fit of a family: {"BigO": entry, "RMS": entry}
repeats = {}
for entry in report["benchmarks"]:
    name = entry["run_name"].replace("/manual_time", "").replace("/real_time", "")
    if entry.get("error_occurred"):
        errors.append(f"{name}: {entry.get('error_message', 'failed')}")
        continue
    if entry.get("aggregate_name") in ("BigO", "RMS"):
        fits.setdefault(name, {})[entry["aggregate_name"]] = entry
        continue
    if "real_time" not in entry:
        continue
    if entry["run_type"] == "iteration":
        repeats.setdefault(name, []).append(entry["real_time"] * SCALE[entry["time_unit"]])
    if entry["run_type"] == "aggregate" and entry.get("aggregate_name") != "median":
        continue
    samples.setdefault(name, []).append(entry)

def spread(name):
    """The lowest and highest of the repetitions, in microseconds."""
    times = repeats.get(name, [])
    return (min(times) / 1e3, max(times) / 1e3) if times else None

def pick(name):
    """The median over the repetitions, or the only run."""
    entries = samples.get(name, [])
    medians = [e for e in entries if e["run_type"] == "aggregate"]
    return (medians or entries or [None])[0]

def nanoseconds(name):
    entry = pick(name)
    return entry["real_time"] * SCALE[entry["time_unit"]] if entry else None

def show(label, value, goal, met, detail=""):
    mark = "missing" if value is None else ("met" if met else "NOT MET")
    print(f"  {label:<26} {value if value is not None else '-':>8}   goal {goal:<8} {mark:<8} {detail}")

machine = report["context"]
print(f"zorvane-bench on {machine.get('host_name', '?')}: {machine.get('num_cpus', '?')} CPUs"
      f" at {machine.get('mhz_per_cpu', '?')} MHz, {machine.get('date', '')}")
print("medians of the repetitions; each ratio divides two benchmarks of the same run;")
print("timed ratios this close to 1 are judged by bench/report.sh --instructions\n")

# Timed ratios near 1 move by more than their goals between runs on a shared machine: the update
# and draw goals are judged by instruction count (--instructions), the whole frame has none.
ratios = [
    ("update / physics floor", "BM_LevelUpdate", "BM_PhysicsFloor", "instructions"),
    ("draw cpu / draw floor", "BM_LevelDrawCpu", "BM_DrawFloorCpu", "instructions"),
    ("frame / frame floor", "BM_LevelFrame", "BM_FrameFloor", None),
    ("build / build floor", "BM_LevelBuild", "BM_BuildFloor", 1.50),
]
for level in (1, 2):
    print(f"Level {level}")
    for label, game, floor, goal in ratios:
        a, b = nanoseconds(f"{game}/{level}"), nanoseconds(f"{floor}/{level}")
        ratio = a / b if a and b else None
        detail = ""
        if ratio is not None:
            detail = f"({a / 1e3:.2f} us / {b / 1e3:.2f} us"
            ranges = spread(f"{game}/{level}"), spread(f"{floor}/{level}")
            if all(ranges):
                detail += (f"; repetitions {ranges[0][0]:.2f}-{ranges[0][1]:.2f}"
                           f" / {ranges[1][0]:.2f}-{ranges[1][1]:.2f}")
            detail += ")"
        value = None if ratio is None else f"{ratio:.3f}"
        if goal is None or goal == "instructions":
            note = "(no goal)" if goal is None else "(goal by instructions)"
            print(f"  {label:<26} {value or '-':>8}   {note:<22} {detail}")
        else:
            show(label, value, f"<= {goal:.2f}", ratio is not None and ratio <= goal, detail)
    # Not a goal: the floor with the old world's bodies destroyed one by one first, as the
    # level's objects must destroy theirs, shows how much of the build's excess that is.
    a, b = nanoseconds(f"BM_LevelBuild/{level}"), nanoseconds(f"BM_BuildFloorBodyByBody/{level}")
    if a and b:
        print(f"  {'build / body-by-body floor':<26} {a / b:>8.3f}   (no goal)              "
              f"({a / 1e3:.2f} us / {b / 1e3:.2f} us)")
    build = nanoseconds(f"BM_LevelBuild/{level}")
    show("build time (ms)", None if build is None else f"{build / 1e6:.3f}", "< 16.7",
         build is not None and build < 16.7e6, "(one frame at 60 fps)")
    for game in ("BM_LevelUpdate", "BM_LevelDrawCpu", "BM_LevelFrame"):
        entry = pick(f"{game}/{level}")
        allocs = None if entry is None else entry.get("allocs_per_frame")
        detail = "(outside the graphics driver"
        if entry is not None:
            detail += f"; the driver's: {entry.get('allocs_driver', 0):g}"
            if not entry.get("counts_malloc"):
                detail += "; operator new only in this build"
        show(f"allocs, {game[8:].lower()}", None if allocs is None else f"{allocs:g}",
             "0", allocs == 0, detail + ")")
    print()

def show_fit(family):
    """Google Benchmark's least-squares fit of time against N, and its relative RMS error."""
    fit = fits.get(family, {})
    big_o, rms = fit.get("BigO"), fit.get("RMS")
    if big_o is None:
        print("  complexity fit: missing")
        return None
    coefficient = big_o["real_coefficient"] * SCALE[big_o["time_unit"]]
    error = "missing" if rms is None else f"{rms['rms'] * 100:.0f} %"
    print(f"  complexity fit: {big_o['big_o']} (coefficient {coefficient:.3g} ns), RMS {error}")
    return big_o["big_o"]

SIZES = (10, 100, 1000, 10000, 100000)
def show_sizes(family, per_object):
    previous = None
    for n in SIZES:
        t = nanoseconds(f"{family}/{n}")
        if t is None:
            continue
        growth = "" if previous is None else f"   x{t / previous[1]:.1f} for x{n // previous[0]} objects"
        each = f", {t / n:>6.1f} ns per object" if per_object else ""
        print(f"  N = {n:>6}: {t / 1e3:>10.3f} us{each}{growth}")
        previous = (n, t)

print("Registry: create N plain objects, one update pass, clear (BM_Registry)")
show_sizes("BM_Registry", True)
show_fit("BM_Registry")

print("\nRegistry: one create and one remove among N objects of one depth (BM_RegistryChurn)")
show_sizes("BM_RegistryChurn", False)
show_fit("BM_RegistryChurn")
small, large = nanoseconds("BM_RegistryChurn/100"), nanoseconds("BM_RegistryChurn/100000")
ratio = large / small if small and large else None
show("churn N=100000 / N=100", None if ratio is None else f"{ratio:.2f}", "<= 3", ratio is not None
     and ratio <= 3)

print("\nRegistry: N removals among N objects of one depth, newest first (BM_RegistryRemoveAll)")
show_sizes("BM_RegistryRemoveAll", True)
big_o = show_fit("BM_RegistryRemoveAll")
show("RemoveAll fit", big_o, "NlgN", big_o in ("(1)", "lgN", "N", "NlgN"), "(or better)")

if errors:
    print("\nBenchmarks that failed:")
    for error in errors:
        print("  " + error)
    sys.exit(1)
if smoke:
    print("\nSmoke run: the figures above come from a few iterations and mean nothing.")
PYTHON
