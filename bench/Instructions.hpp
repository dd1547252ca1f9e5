#pragma once

#include <string>

namespace bench {

/// Instruction counts of the measured parts, when the benchmark runs under valgrind's callgrind
/// with collection off at the start (bench/report.py --instructions); nothing otherwise.
/// Only the thread that measures is counted: the software renderer's own threads are not.
namespace instructions {

/// Counts from here on, until stop().
void start();
void stop();
/// Forgets what was counted since the last dump: part of a window that was never finished.
void discard();
/// Writes what was counted since the last dump or discard as one callgrind dump named
/// "<name> frames=<frames>", and starts afresh.
void dump(const std::string& name, long frames);

} // namespace instructions

} // namespace bench
