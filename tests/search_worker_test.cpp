// The autopilot's search plays its trials in worker processes. One that dies (killed, or out of
// memory) must end the search with a message saying which worker and how, which the tools print;
// never with SIGPIPE or an uncaught exception. And a search given legs of its own (the person
// routes' goals, where the autopilot takes over a leg of one) goes to those, not to the level's
// route.

#include "harness/proof/Search.hpp"
#include "harness/proof/Trials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gx::proof {
namespace {

/// The processes whose parent is this one, lowest id first.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...; the name may hold spaces, not a ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid())
            found.push_back(pid);
    }
    ::closedir(proc);
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SearchWorkers, OneThatDiesIsNamedWithHowItEnded) {
    // Forked before this process opens any window (see TrialPool).
    TrialPool pool(2);
    const std::vector<pid_t> workers = children();
    ASSERT_EQ(workers.size(), 2u);
    // The second worker forked, dead and not yet reaped, for the pool to find out how.
    ASSERT_EQ(::kill(workers[1], SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(workers[1]), &info, WEXITED | WNOWAIT), 0);

    try {
        pool.run(1, {}, {Moves(1), Moves(1)}, Goal{});
        ADD_FAILURE() << "the search went on without its worker";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), ("search worker 2 of 2 (process " + std::to_string(workers[1]) +
                                    ") was killed by signal 9 (Killed); the search cannot go on "
                                    "without it")
                                       .c_str());
    }
    // The worker is reaped once: the pool's end waits only for the one still alive.
}

TEST(SearchWorkers, ASearchForLegsOfItsOwnEndsAtTheirGoals) {
    TrialPool pool(2);
    // The ball at rest against the cyan door, its key not taken: the level's own first leg ends
    // at the key, which lies before the door and opens it.
    const Goal door{.what = "the ball at rest against the cyan door",
                    .region = {30.3f, 8.3f, 31.0f, 8.8f},
                    .maxSpeed = 0.05f,
                    .frames = 300};
    ASSERT_LT(routeOf(1).goals.front().region.x1, door.region.x0);
    std::ostringstream log;
    Search search(pool, Route{1, {door}}, 1, log);
    const Search::Found found = search.run(480, 1);
    ASSERT_TRUE(found.complete) << log.str();
    const TrialResult played = pool.run(1, {}, {pool.resolve(1, found.moves)}, door).front();
    EXPECT_TRUE(played.reached) << log.str();
    EXPECT_TRUE(door.region.contains(played.end));
}

} // namespace
} // namespace gx::proof
