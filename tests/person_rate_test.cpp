// The person routes' legs keep the rates the walkthrough states (docs/walkthrough.md, and
// tests/replays/person/rates.txt, which this reads): a change to the game or to a route that
// makes a leg harder for a person fails here.
//
// The runs are the person model's (tools/autoplay/Person.hpp) with a fixed seed, so the check is
// deterministic. A leg passes when the runs that reached it reached its goal at least as often as
// a leg truly at the stated rate p would in all but about one case in a thousand: at least
// n p - 3.1 sqrt(n p (1 - p)) of n. Every leg is tried in at least MinTried runs; at 100 tries a
// leg stated at 90 % needs 80, which a leg truly at 70 % reaches about once in 70 tries of the
// whole test. Level 1 plays about 250 runs a second on one core, so the runs below take seconds.

#include "autoplay/Person.hpp"
#include "harness/FrameDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace gx::autoplay {
namespace {

constexpr int Runs = 800;
constexpr std::uint64_t Seed = 20;
constexpr int MinTried = 100;

const std::filesystem::path PersonFolder =
    std::filesystem::path(__FILE__).parent_path() / "replays" / "person";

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
    const auto stated = statedRates();
    FrameDriver driver;
    driver.setPresenting(false);
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto route =
            readPersonRoute(driver, level, harness::replayFileOf(PersonFolder, level));
        ASSERT_TRUE(route) << "the person route misses a goal played exactly";
        const int legs = static_cast<int>(route->legs.size());
        std::vector<PersonRun> runs;
        for (int r = 0; r < Runs; ++r)
            runs.push_back(playAsPerson(driver, *route, legs, PersonModel{}, Seed,
                                        static_cast<std::uint64_t>(r)));
        const LegRates rates = ratesOf(runs, legs);
        for (int leg = 0; leg < legs; ++leg) {
            SCOPED_TRACE("leg " + std::to_string(leg + 1));
            const auto found = stated.find({level, leg + 1});
            ASSERT_NE(found, stated.end()) << "no rate stated in rates.txt";
            const auto l = static_cast<std::size_t>(leg);
            const double n = rates.tried[l];
            ASSERT_GE(n, MinTried) << "too few runs reach the leg to tell its rate";
            const double p = found->second / 100.0;
            const double least = std::floor(n * p - 3.1 * std::sqrt(n * p * (1.0 - p)));
            EXPECT_GE(rates.reached[l], least)
                << rates.reached[l] << " of " << n << " runs reached the goal; stated "
                << found->second << " %";
        }
    }
}

} // namespace
} // namespace gx::autoplay
