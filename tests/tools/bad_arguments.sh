#!/usr/bin/env bash
# Every tool refuses a bad argument the same way: one line on the error stream naming what is
# wrong, nothing on the output, status 2; and --help prints the usage with status 0. None of
# these runs reaches a display. A file to read that is not a regular file (a FIFO, which would
# wait for a writer for ever, or a device that never ends) is refused the same way, at once.
#
# Usage: bad_arguments.sh BUILD_DIR TOOL...   (the tools that build has: zorvane-frametimes
#        comes with the benchmarks)
set -uo pipefail

bin=$(cd "$1" && pwd)
shift
tools=("$@")
failures=0
# A tool that hangs is the fault; the limit (scaled under emulation) keeps it from stalling us.
limit=$((20 * ${ZORVANE_TEST_TIME_FACTOR:-1}))

# tool | arguments | a piece of the expected line
cases=(
    "zorvane-prove|--level 3|--level: '3' is not one of 1, 2, both"
    "zorvane-prove|--replay|--replay needs a value"
    "zorvane-prove|--record out.txt|with both levels, file names need {level}"
    "zorvane-prove|--watch --watch|--watch is given twice"
    "zorvane-prove|--level 1 --level 2|--level is given twice"
    "zorvane-prove|--fast|unknown option '--fast'"
    "zorvane-prove|--trials 0|--trials: '0' is not a whole number from 1"
    "zorvane-prove|--map m.png|unknown option '--map'"
    "zorvane-prove|extra|unexpected argument 'extra'"
    "zorvane-search|--jobs x|--jobs: 'x' is not a whole number"
    "zorvane-search|--jobs -1|--jobs: '-1' is not a whole number from 0"
    "zorvane-search|--trials 0|--trials: '0' is not a whole number from 1"
    "zorvane-search|--trials 99999999999999999999|--trials: '99999999999999999999'"
    "zorvane-search|--seed 4294967296|--seed: '4294967296' is not a whole number"
    "zorvane-search|--legs 1e3|--legs: '1e3' is not a whole number"
    "zorvane-search|--level 3|--level: '3' is not one of 1, 2, both"
    "zorvane-search|--jobs|--jobs needs a value"
    "zorvane-search|--seed 1 --seed 2|--seed is given twice"
    "zorvane-search|--record out.txt|with both levels, file names need {level}"
    "zorvane-search|--level 1 --replay r.txt|unknown option '--replay'"
    "zorvane-search|--watch|unknown option '--watch'"
    "zorvane-fingerprint|--level 1|unknown option '--level'"
    "zorvane-walkthrough||rate, search, maps or frames is needed"
    "zorvane-walkthrough|fly|unknown job 'fly'"
    "zorvane-walkthrough|--runs 5|unknown job '--runs'"
    "zorvane-walkthrough|rate --runs 0|--runs: '0' is not a whole number from 1"
    "zorvane-walkthrough|rate --mistake 3 --mistake 2|--mistake is given twice"
    "zorvane-walkthrough|rate --keep-legs 2|unknown option '--keep-legs'"
    "zorvane-walkthrough|rate --frame-times /|--frame-times: '/' is not a file"
    "zorvane-walkthrough|search --exact-times|unknown option '--exact-times'"
    "zorvane-walkthrough|search --record out.txt|with both levels, file names need {level}"
    "zorvane-walkthrough|search --goals goals.txt|with both levels, file names need {level}"
    "zorvane-walkthrough|maps|DIR is needed"
    "zorvane-walkthrough|frames dir --runs 5|unknown option '--runs'"
    "zorvane-walkthrough|maps dir --jobs 2|unknown option '--jobs'"
    "zorvane-controls-text||FORMAT, or FORMAT TEMPLATE OUTPUT, is needed"
    "zorvane-controls-text|roff|unknown format 'roff'"
    "zorvane-controls-text|man template|FORMAT, or FORMAT TEMPLATE OUTPUT, is needed"
    "zorvane-controls-text|man . out|.: is a folder, not a template"
    "zorvane-controls-text|man a-fifo out|a-fifo: is a FIFO, not a template"
    "zorvane-controls-text|man /dev/zero out|/dev/zero: is not a regular file"
    "zorvane-controls-text|man /dev/urandom out|/dev/urandom: is not a regular file"
    "zorvane-controls-text|man nowhere.in out|nowhere.in: cannot be read: no such file"
    "zorvane-soak|--seed 1|--frames is needed"
    "zorvane-soak|--frames 10|--seed is needed"
    "zorvane-soak|--frames -5 --seed 1|--frames: '-5' is not a whole number from 0"
    "zorvane-soak|--frames 10 --seed 1 --replays|--replays needs a value"
    "zorvane-soak|--frames 10 --seed one|--seed: 'one' is not a whole number"
    "zorvane-soak|--frames 10 --seed 1 --seed 2|--seed is given twice"
    "zorvane-level-shot||LEVEL is needed"
    "zorvane-level-shot|3 out.png|LEVEL: '3' is not a whole number from 1 to 2"
    "zorvane-level-shot|1|FILE is needed"
    "zorvane-level-shot|1 out.png 4294967297|FRAMES: '4294967297' is not a whole number"
    "zorvane-level-shot|1 out.png 1e3|FRAMES: '1e3' is not a whole number"
    "zorvane-level-shot|1 out.png 0|FRAMES: '0' is not a whole number from 1"
    "zorvane-level-shot|1 out.png 5 6|unexpected argument '6'"
    "zorvane-level-shot|1 out.png --replay /nowhere/level1.txt|--replay: '/nowhere/level1.txt' is not a file"
    "zorvane-level-shot|1 out.png --replay /|--replay: '/' is not a file"
    "zorvane-level-shot|1 out.png --frame 12abc|--frame: '12abc' is not a whole number"
    "zorvane-level-shot|1 out.png 5 --frame 6|the frames are given twice"
    "zorvane-frametimes|--replays|--replays needs a value"
    "zorvane-frametimes|--fast|unknown option '--fast'"
    "zorvane-frametimes|--table a --table b|--table is given twice"
    "zorvane-frametimes|--replays /nowhere|/nowhere/level1.txt: cannot be read"
    "zorvane-make-textures||FOLDER is needed"
    "zorvane-make-textures|a b|unexpected argument 'b'"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkfifo a-fifo

checked=0
for row in "${cases[@]}"; do
    IFS='|' read -r tool arguments expected <<<"$row"
    [[ " ${tools[*]} " == *" $tool "* ]] || continue
    checked=$((checked + 1))
    read -r -a words <<<"$arguments"
    status=0
    # No display: a tool that got past its arguments by mistake cannot open a window.
    # A hang would be the fault itself: the time limit only keeps it from stalling the suite.
    env -u DISPLAY timeout "$limit" "$bin/$tool" "${words[@]}" >out.txt 2>err.txt || status=$?
    lines=$(wc -l <err.txt)
    if [[ $status -ne 2 || $lines -ne 1 || -s out.txt ]] || ! grep -qF -- "$expected" err.txt; then
        echo "FAIL: $tool $arguments: status $status, $lines error lines, expected \"$expected\":"
        sed 's/^/    /' err.txt out.txt
        failures=$((failures + 1))
    fi
done

for tool in "${tools[@]}"; do
    status=0
    env -u DISPLAY timeout "$limit" "$bin/$tool" --help >out.txt 2>err.txt || status=$?
    if [[ $status -ne 0 ]] || ! grep -q "^usage: $tool" out.txt || [[ -s err.txt ]]; then
        echo "FAIL: $tool --help: status $status"
        failures=$((failures + 1))
    fi
done

echo "$checked bad arguments and ${#tools[@]} --help runs checked, $failures failed"
((failures == 0))
