#!/usr/bin/env python3
"""Runs zorvane-bench with repetitions and prints each figure that has a goal beside its goal.

  bench/report.py [--smoke] [--repetitions N] [path/to/zorvane-bench]
  bench/report.py --instructions [--keep DIR] [path/to/zorvane-bench]

The default binary is build/zorvane-bench. Every timed ratio compares two benchmarks of the
same run (medians over the repetitions, interleaved in random order), with the spread of the
repetitions beside it. --smoke runs each benchmark a few iterations only (two repetitions unless
--repetitions says otherwise), to show that it still works: it fails when a benchmark reports an
error, never on a timing. CTest's bench_smoke and bench_report_smoke run it that way.

--instructions runs the update and CPU-side draw benchmarks and their floors under valgrind's
callgrind, counting only the instructions of the measured parts on the measuring thread, and
prints the ratios per frame: they judge the small ratios, which timing on a shared machine
cannot. About ten minutes. --keep DIR keeps the callgrind dumps there, one per measured
window, for callgrind_annotate.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The smoke runs' benchmarks: every frame and build benchmark, and the registry's at its three
# smallest sizes only, which is enough to show that they still work.
SMOKE_FILTER = ("^BM_(Level|Physics|Draw|Frame|Build|Registry(Churn|RemoveAll)?"
                "/(10|100|1000)(/manual_time)?$)")
# The update and CPU-side draw benchmarks and their floors, whose ratios are judged by count.
INSTRUCTIONS_FILTER = "^BM_(LevelUpdate|PhysicsFloor|LevelDrawCpu|DrawFloorCpu)/"
# The most instructions a frame's update or CPU-side draw may take, against its floor's.
INSTRUCTIONS_GOAL = 1.03

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def parse_arguments():
    parser = argparse.ArgumentParser(
        description="Runs zorvane-bench and prints its figures beside their goals.")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--smoke", action="store_true",
                      help="a few iterations of every benchmark; fails only on a benchmark's error")
    mode.add_argument("--instructions", action="store_true",
                      help="count instructions under callgrind instead of timing"
                      " (about ten minutes)")
    parser.add_argument("--keep", metavar="DIR",
                        help="with --instructions: keep the callgrind dumps in DIR")
    parser.add_argument("--repetitions", type=int, metavar="N",
                        help="repetitions of every benchmark (10; 2 with --smoke)")
    parser.add_argument("bench", nargs="?",
                        default=os.path.join(HERE, "..", "build", "zorvane-bench"),
                        help="the benchmark binary (build/zorvane-bench)")
    options = parser.parse_args()
    if options.keep and not options.instructions:
        parser.error("--keep needs --instructions")
    if options.repetitions is not None and options.instructions:
        parser.error("--repetitions does not apply to --instructions")
    if options.repetitions is not None and options.repetitions < 1:
        parser.error("--repetitions needs a count of at least 1")
    return options


def benchmark_arguments(options):
    if options.instructions:
        # Enough time for whole windows of frames under valgrind; only finished windows are dumped.
        return ["--benchmark_min_time=0.05", "--benchmark_filter=" + INSTRUCTIONS_FILTER]
    if options.smoke:
        return ["--benchmark_min_time=0.001",
                f"--benchmark_repetitions={options.repetitions or 2}",
                "--benchmark_filter=" + SMOKE_FILTER]
    return [f"--benchmark_repetitions={options.repetitions or 10}",
            "--benchmark_enable_random_interleaving=true"]


def display_reachable():
    if not os.environ.get("DISPLAY"):
        return False
    try:
        return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


def run_bench(command, bench_dir, json_path, log_path):
    """Runs the benchmark into json_path; on failure prints its output and exits."""
    # SFML needs a display; without one, the run goes to a virtual one, through the repository's
    # one helper for that.
    if not display_reachable():
        command = [os.path.join(HERE, "..", "scripts", "on-display")] + command
    command = command + ["--benchmark_out=" + json_path, "--benchmark_out_format=json"]
    # The game reads ../Assets from its working directory, so it runs from the binary's folder.
    with open(log_path, "w+b") as log:
        try:
            status = subprocess.run(command, cwd=bench_dir, stdout=log,
                                    stderr=subprocess.STDOUT).returncode
        except OSError as error:
            log.write(f"{error}\n".encode())
            status = 1
        if status != 0:
            log.seek(0)
            sys.stderr.buffer.write(log.read())
            sys.stderr.flush()
            print("zorvane-bench failed.", file=sys.stderr)
            sys.exit(1)


def report_instructions(dumps):
    """Prints the instructions per frame of each window's dumps; False when one is missing."""
    totals = {}
    for path in glob.glob(os.path.join(dumps, "callgrind.out.*.*")):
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
    complete = True
    for level in (1, 2):
        print(f"Level {level}")
        for label, game, floor in (("update / physics floor", "BM_LevelUpdate", "BM_PhysicsFloor"),
                                   ("draw cpu / draw floor", "BM_LevelDrawCpu", "BM_DrawFloorCpu")):
            a, b = per_frame(f"{game}/{level}"), per_frame(f"{floor}/{level}")
            if a is None or b is None:
                print(f"  {label:<24} missing: no finished window was counted")
                complete = False
                continue
            ratio = a / b
            mark = "met" if ratio <= INSTRUCTIONS_GOAL else "NOT MET"
            frames = totals[f"{game}/{level}"][1], totals[f"{floor}/{level}"][1]
            print(f"  {label:<24} {ratio:.4f}   goal <= {INSTRUCTIONS_GOAL} {mark:<8}"
                  f" ({a:,.0f} / {b:,.0f} per frame, {frames[0]} / {frames[1]} frames)")
        print()
    return complete


class Results:
    """The runs of one Google Benchmark JSON report, by benchmark name."""

    def __init__(self, report):
        self.context = report["context"]
        self.errors = []
        self.samples = {}
        # Google Benchmark's complexity fit of a family: {"BigO": entry, "RMS": entry}
        self.fits = {}
        self.repeats = {}
        for entry in report["benchmarks"]:
            name = entry["run_name"].replace("/manual_time", "").replace("/real_time", "")
            if entry.get("error_occurred"):
                self.errors.append(f"{name}: {entry.get('error_message', 'failed')}")
                continue
            if entry.get("aggregate_name") in ("BigO", "RMS"):
                self.fits.setdefault(name, {})[entry["aggregate_name"]] = entry
                continue
            if "real_time" not in entry:
                continue
            if entry["run_type"] == "iteration":
                self.repeats.setdefault(name, []).append(
                    entry["real_time"] * SCALE[entry["time_unit"]])
            if entry["run_type"] == "aggregate" and entry.get("aggregate_name") != "median":
                continue
            self.samples.setdefault(name, []).append(entry)

    def spread(self, name):
        """The lowest and highest of the repetitions, in microseconds."""
        times = self.repeats.get(name, [])
        return (min(times) / 1e3, max(times) / 1e3) if times else None

    def pick(self, name):
        """The median over the repetitions, or the only run."""
        entries = self.samples.get(name, [])
        medians = [e for e in entries if e["run_type"] == "aggregate"]
        return (medians or entries or [None])[0]

    def nanoseconds(self, name):
        entry = self.pick(name)
        return entry["real_time"] * SCALE[entry["time_unit"]] if entry else None


def show(label, value, goal, met, detail=""):
    mark = "missing" if value is None else ("met" if met else "NOT MET")
    shown = value if value is not None else "-"
    print(f"  {label:<26} {shown:>8}   goal {goal:<8} {mark:<8} {detail}")


def show_levels(results):
    # Timed ratios near 1 move by more than their goals between runs on a shared machine: the
    # update and draw goals are judged by instruction count (--instructions), the whole frame
    # has none.
    ratios = [
        ("update / physics floor", "BM_LevelUpdate", "BM_PhysicsFloor", "instructions"),
        ("draw cpu / draw floor", "BM_LevelDrawCpu", "BM_DrawFloorCpu", "instructions"),
        ("frame / frame floor", "BM_LevelFrame", "BM_FrameFloor", None),
        ("build / build floor", "BM_LevelBuild", "BM_BuildFloor", 1.50),
    ]
    nanoseconds = results.nanoseconds
    for level in (1, 2):
        print(f"Level {level}")
        for label, game, floor, goal in ratios:
            a, b = nanoseconds(f"{game}/{level}"), nanoseconds(f"{floor}/{level}")
            ratio = a / b if a and b else None
            detail = ""
            if ratio is not None:
                detail = f"({a / 1e3:.2f} us / {b / 1e3:.2f} us"
                ranges = results.spread(f"{game}/{level}"), results.spread(f"{floor}/{level}")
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
        a = nanoseconds(f"BM_LevelBuild/{level}")
        b = nanoseconds(f"BM_BuildFloorBodyByBody/{level}")
        if a and b:
            print(f"  {'build / body-by-body floor':<26} {a / b:>8.3f}   (no goal)              "
                  f"({a / 1e3:.2f} us / {b / 1e3:.2f} us)")
        build = nanoseconds(f"BM_LevelBuild/{level}")
        show("build time (ms)", None if build is None else f"{build / 1e6:.3f}", "< 16.7",
             build is not None and build < 16.7e6, "(one frame at 60 fps)")
        for game in ("BM_LevelUpdate", "BM_LevelDrawCpu", "BM_LevelFrame"):
            entry = results.pick(f"{game}/{level}")
            allocs = None if entry is None else entry.get("allocs_per_frame")
            detail = "(outside the graphics driver"
            if entry is not None:
                detail += f"; the driver's: {entry.get('allocs_driver', 0):g}"
                if not entry.get("counts_malloc"):
                    detail += "; operator new only in this build"
            show(f"allocs, {game[8:].lower()}", None if allocs is None else f"{allocs:g}",
                 "0", allocs == 0, detail + ")")
        print()


def show_fit(results, family):
    """Google Benchmark's least-squares fit of time against N, and its relative RMS error."""
    fit = results.fits.get(family, {})
    big_o, rms = fit.get("BigO"), fit.get("RMS")
    if big_o is None:
        print("  complexity fit: missing")
        return None
    coefficient = big_o["real_coefficient"] * SCALE[big_o["time_unit"]]
    error = "missing" if rms is None else f"{rms['rms'] * 100:.0f} %"
    print(f"  complexity fit: {big_o['big_o']} (coefficient {coefficient:.3g} ns), RMS {error}")
    return big_o["big_o"]


def show_sizes(results, family, per_object):
    previous = None
    for n in (10, 100, 1000, 10000, 100000):
        t = results.nanoseconds(f"{family}/{n}")
        if t is None:
            continue
        growth = ""
        if previous is not None:
            growth = f"   x{t / previous[1]:.1f} for x{n // previous[0]} objects"
        each = f", {t / n:>6.1f} ns per object" if per_object else ""
        print(f"  N = {n:>6}: {t / 1e3:>10.3f} us{each}{growth}")
        previous = (n, t)


def show_registry(results):
    print("Registry: create N plain objects, one update pass, clear (BM_Registry)")
    show_sizes(results, "BM_Registry", True)
    show_fit(results, "BM_Registry")

    print("\nRegistry: one create and one remove among N objects of one depth (BM_RegistryChurn)")
    show_sizes(results, "BM_RegistryChurn", False)
    show_fit(results, "BM_RegistryChurn")
    small = results.nanoseconds("BM_RegistryChurn/100")
    large = results.nanoseconds("BM_RegistryChurn/100000")
    ratio = large / small if small and large else None
    show("churn N=100000 / N=100", None if ratio is None else f"{ratio:.2f}", "<= 3",
         ratio is not None and ratio <= 3)

    print("\nRegistry: N removals among N objects of one depth, newest first"
          " (BM_RegistryRemoveAll)")
    show_sizes(results, "BM_RegistryRemoveAll", True)
    big_o = show_fit(results, "BM_RegistryRemoveAll")
    show("RemoveAll fit", big_o, "NlgN", big_o in ("(1)", "lgN", "N", "NlgN"), "(or better)")


def report_timings(json_path, smoke):
    """Prints the timed report; False when a benchmark reported an error."""
    with open(json_path) as f:
        results = Results(json.load(f))

    machine = results.context
    print(f"zorvane-bench on {machine.get('host_name', '?')}: {machine.get('num_cpus', '?')} CPUs"
          f" at {machine.get('mhz_per_cpu', '?')} MHz, {machine.get('date', '')}")
    print("medians of the repetitions; each ratio divides two benchmarks of the same run;")
    print("timed ratios this close to 1 are judged by bench/report.py --instructions\n")
    show_levels(results)
    show_registry(results)

    if results.errors:
        print("\nBenchmarks that failed:")
        for error in results.errors:
            print("  " + error)
        return False
    if smoke:
        print("\nSmoke run: the figures above come from a few iterations and mean nothing.")
    return True


def main():
    options = parse_arguments()
    bench = options.bench
    if not (os.path.isfile(bench) and os.access(bench, os.X_OK)):
        print(f"No benchmark at {bench}: build it first (scripts/setup.sh).", file=sys.stderr)
        return 1
    bench = os.path.abspath(bench)
    bench_dir = os.path.dirname(bench)

    if options.instructions:
        if shutil.which("valgrind") is None:
            print("--instructions needs valgrind (scripts/setup.sh installs it).", file=sys.stderr)
            return 1

    with tempfile.TemporaryDirectory(prefix="zorvane-bench.") as scratch:
        json_path = os.path.join(scratch, "report.json")
        log_path = os.path.join(scratch, "log")
        dumps = os.path.join(scratch, "callgrind")
        os.mkdir(dumps)
        if options.instructions:
            # Collection starts off: the benchmark switches it on for exactly the measured parts.
            command = ["valgrind", "--tool=callgrind", "--collect-atstart=no",
                       "--callgrind-out-file=" + os.path.join(dumps, "callgrind.out.%p"), bench]
        else:
            command = [bench]
        run_bench(command + benchmark_arguments(options), bench_dir, json_path, log_path)

        if not options.instructions:
            return 0 if report_timings(json_path, options.smoke) else 1

        if options.keep:
            os.makedirs(options.keep, exist_ok=True)
            for path in glob.glob(os.path.join(dumps, "callgrind.out.*.*")):
                shutil.copy(path, options.keep)
        if not report_instructions(dumps):
            return 1
        if options.keep:
            print(f"The dumps are in {options.keep}: callgrind_annotate --inclusive=yes"
                  f" {options.keep}/callgrind.out.<pid>.<n>")
        return 0


if __name__ == "__main__":
    sys.exit(main())
