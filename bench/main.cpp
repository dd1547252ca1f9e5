#include "BenchGame.hpp"

#include "cli/Status.hpp"
#include "harness/DisplayConnection.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return gx::cli::BadUsage;
    // Held for the whole run, so the virtual display never resets under the game's window.
    const gx::harness::DisplayConnection display;
    // Without a display SFML aborts on the first window, which nothing can catch.
    if (const auto problem = display.problem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return gx::cli::NoDisplay;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game and its window go before SFML's own statics do.
    bench::shutdown();
    return 0;
}
