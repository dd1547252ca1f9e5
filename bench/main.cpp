#include "BenchGame.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib defines macros (None, Bool, Status) that break other headers.
#include <X11/Xlib.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Xvfb resets whenever its last client leaves and refuses clients while it resets; this
    // connection, held for the whole run, is never the last. Opening it may need a moment while
    // a previous program's leaving still resets the display.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(nullptr);
    }
    // Without a display SFML aborts on the first window, which nothing can catch.
    if (!display) {
        std::fprintf(stderr, "zorvane-bench needs an X display: run it through bench/report.sh, "
                             "or under xvfb-run -a.\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game and its window go before SFML's own statics do.
    bench::shutdown();
    XCloseDisplay(display);
    return 0;
}
