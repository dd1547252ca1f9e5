// The person routes' legs keep the rates the walkthrough states (docs/walkthrough.md, and
// tests/replays/person/rates.txt, which this reads): a change to the game or to a route that
// makes a leg harder for a person fails here.
//
// Each leg is measured on its own, the legs before it played exactly, in Runs runs of the person
// model (harness/proof/Person.hpp: each leg started 150 to 250 ms late, every press and release off
// by up to a frame) with the frame times of a 60 fps window and a fixed seed, so the
// check is deterministic; the rates stated were measured with another seed and 1000 runs. A leg
// passes when it reached its goal at least as often as a leg truly at the stated rate p would in
// all but about one case in a thousand: at least n p - 3.1 sqrt(n p (1 - p)) of n runs (p held to
// at most 99 %, since 1000 of 1000 does not prove a certainty). At 250 runs a leg stated at 90 %
// needs 210 (84 %), which a leg truly at 70 % (175 expected, 7.2 either way) reaches less than once
// in a million. Two worker processes play the runs.

#include "harness/FrameDriver.hpp"
#include "harness/proof/Person.hpp"
#include "support/ExactPlay.hpp"
#include "support/TestsFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace gx::proof {
namespace {

constexpr int Runs = 250;
constexpr std::uint64_t Seed = 2;
constexpr double MostStated = 0.99;

const std::filesystem::path PersonFolder = test::testsFolder() / "replays" / "person";

/// Level and leg (from 1) to the stated rate, in per cent.
std::map<std::pair<int, int>, int> statedRates() {
    std::ifstream in(PersonFolder / "rates.txt");
    std::map<std::pair<int, int>, int> rates;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        int level = 0, leg = 0, percent = 0;
        if (words >> level >> leg >> percent)
            rates[{level, leg}] = percent;
    }
    return rates;
}

TEST(PersonRoutes, EveryLegKeepsItsStatedRate) {
    // The legs before the one measured are played frame for frame.
    ZORVANE_SKIP_UNLESS_EXACT_PLAY();
    const auto stated = statedRates();
    // The runs are shared out between two workers, as many as the smallest machine the suite
    // runs on has cores; which worker plays a run changes nothing in it. Forked before this
    // process opens its first window.
    PersonPool pool(2, FrameTimes(MeasuredFrameTimes));
    harness::FrameDriver driver;
    driver.setPresenting(false);
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto route =
            readPersonRoute(driver, level, harness::replayFileOf(PersonFolder, level));
        ASSERT_TRUE(route) << "the person route misses a goal played exactly";
        const int legs = static_cast<int>(route->legs.size());
        // A rate left behind for a leg the route no longer has would be stated nowhere else.
        for (const auto& [levelAndLeg, percent] : stated)
            EXPECT_FALSE(levelAndLeg.first == level && levelAndLeg.second > legs)
                << "rates.txt states leg " << levelAndLeg.second << " (" << percent
                << " %), which the route does not have";
        for (int leg = 0; leg < legs; ++leg) {
            SCOPED_TRACE("leg " + std::to_string(leg + 1));
            const auto found = stated.find({level, leg + 1});
            ASSERT_NE(found, stated.end()) << "no rate stated in rates.txt";
            const double n = Runs;
            const double p = std::min(found->second / 100.0, MostStated);
            const double least = std::floor(n * p - 3.1 * std::sqrt(n * p * (1.0 - p)));
            // A leg stated so low that no count of runs falls short of it is not played: it
            // could not fail. route_test plays every leg exactly.
            if (least <= 0.0)
                continue;
            PersonModel alone;
            alone.frameTimes = pool.getFrameTimes();
            alone.exactBefore = leg;
            const int reached = pool.rates(*route, leg + 1, alone, Seed, Runs)
                                    .reached[static_cast<std::size_t>(leg)];
            EXPECT_GE(reached, least) << reached << " of " << Runs
                                      << " runs reached the goal; stated " << found->second << " %";
        }
    }
}

} // namespace
} // namespace gx::proof
