#include "Walkthrough.hpp"

#include "harness/proof/RouteWatch.hpp"
#include "play/LevelMap.hpp"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace gx::walkthrough {

using play::LevelMap;

namespace {

/// Wide enough to tell the keys and doors apart, small enough to commit a picture per leg.
constexpr unsigned PictureWidth = 800;

std::string pictureName(int level, std::size_t leg) {
    char name[48];
    std::snprintf(name, sizeof name, "level%d-leg%02zu.png", level, leg);
    return name;
}

/// The key events of frames `first` to `last`, a press and release of one key in one frame
/// written as a tap: "33 release D, 44 tap W, 45 tap W".
std::string eventsOf(const Replay& replay, int first, int last) {
    std::string text;
    const auto& events = replay.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ReplayEvent& e = events[i];
        if (e.frame < first || e.frame > last)
            continue;
        const bool tap = e.press && i + 1 < events.size() && !events[i + 1].press &&
                         events[i + 1].key == e.key && events[i + 1].frame == e.frame;
        text += (text.empty() ? "" : ", ") + std::to_string(e.frame) +
                (tap       ? " tap "
                 : e.press ? " press "
                           : " release ") +
                harness::keyName(e.key);
        if (tap)
            ++i;
    }
    return text.empty() ? "no key events" : text;
}

} // namespace

bool drawWalkthrough(harness::FrameDriver& driver, int level, const Replay& replay,
                     const std::string& dir, std::ostream& out) {
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made)
        throw CannotWrite(dir + ": " + made.message());
    startLevel(driver, level);
    const Game& game = driver.game();
    LevelWatch watch(game);
    RouteWatch route(routeOf(level), game);
    LevelMap map;
    std::string unwritten;
    bool fresh = true;
    int routeStart = 0;
    harness::playReplay(driver, replay, watch, [&](int frame, Outcome outcome) {
        // The first leg's picture shows the level after its first frame, before anything moved;
        // so after a death, when the level and the route start over.
        if (fresh)
            map.capture(game, PictureWidth);
        fresh = outcome == Outcome::Died;
        if (fresh)
            routeStart = frame + 1;
        const std::size_t legsBefore = route.getLegEnds().size();
        route.afterFrame(frame, outcome, watch);
        const auto& ends = route.getLegEnds();
        if (ends.size() <= legsBefore)
            return true;
        const std::size_t leg = ends.size() - 1;
        const Goal& goal = route.getRoute().goals[leg];
        const int firstFrame = leg == 0 ? routeStart : ends[leg - 1].frame + 1;
        // The leg's part of the path starts at the last point of the leg before.
        const std::size_t legFrom = leg == 0 ? 0 : ends[leg - 1].pathLength - 1;
        const LevelMap::LegFocus focus{
            legFrom, {goal.region.x0, goal.region.y0}, {goal.region.x1, goal.region.y1}};
        const std::string path =
            (std::filesystem::path(dir) / pictureName(level, leg + 1)).string();
        if (!map.compose(watch.path, watch.pickups, &focus).saveToFile(path) && unwritten.empty())
            unwritten = path;
        out << "level " << level << " leg " << leg + 1 << " (" << goal.what << "): frames "
            << firstFrame << "-" << frame << ": " << eventsOf(replay, firstFrame, frame) << '\n';
        // The next leg's picture shows the level as it is now: keys taken, doors opened.
        if (outcome != Outcome::Finished)
            map.capture(game, PictureWidth);
        return true;
    });
    if (!unwritten.empty())
        throw CannotWrite(unwritten);
    return route.complete();
}

} // namespace gx::walkthrough
