#pragma once

#include "harness/FrameDriver.hpp"
#include "harness/LevelWatch.hpp"
#include "harness/PlayReplay.hpp"
#include "harness/Replay.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace gx::proof {

// The autopilot plays replays and watches its levels through the harness.
using harness::LevelRun;
using harness::LevelWatch;
using harness::Outcome;
using harness::Pickup;
using harness::readBall;
using harness::releaseAll;
using harness::Replay;
using harness::ReplayEvent;

/// What the autopilot does in one frame: roll left (-1), right (+1) or not at all (0), and
/// whether it taps Jump. Played as key events of the default bindings A, D and W.
///
/// A hop is an intent, not an event: tap Jump in this frame if the ball has just bounced off
/// something or sits still (see Hopper). Jumping right after a bounce keeps the bounce's upward
/// speed (about 2 m/s off flat ground; the jump keeps up to 3), so hops in a row climb higher
/// than single jumps: 5.9 and then 6.2 m against 4.2 m from a standstill.
struct Move {
    std::int8_t dir = 0;
    bool jump = false;
    bool hop = false;
};

using Moves = std::vector<Move>;

/// The key events that take the input from `before` to `now` in that frame: a release and a
/// press when the direction changes, and for a tap of Jump a press and a release of W in the
/// same frame (the jump counts in the frame of the press).
inline void appendEvents(std::vector<ReplayEvent>& events, int frame, Move before, Move now) {
    const auto keyFor = [](std::int8_t dir) {
        return dir < 0 ? sf::Keyboard::Key::A : sf::Keyboard::Key::D;
    };
    if (before.dir != now.dir) {
        if (before.dir != 0)
            events.push_back({frame, false, keyFor(before.dir)});
        if (now.dir != 0)
            events.push_back({frame, true, keyFor(now.dir)});
    }
    if (now.jump) {
        events.push_back({frame, true, sf::Keyboard::Key::W});
        events.push_back({frame, false, sf::Keyboard::Key::W});
    }
}

/// Turns hops into taps of Jump from what it reads of the ball after each frame.
///
/// A hop taps Jump twice in a row: the first tap lifts the ball off the ground at up to
/// 3 + 10.2 m/s. Off flat ground the second tap, in the next frame, does nothing: the ball's
/// centre is 0.83 m above the ground by then, beyond the 0.8 m reach of the ground test. It counts
/// only where the ground keeps up with the ball for that frame, on a step the ball rolls onto or a
/// bounce pad's plate still pushing up; there it cuts the rise to 3 m/s and adds the impulse again,
/// 13.2 m/s up: the ball rises about 7.4 m, against 4.2 m for one jump off flat ground.
class Hopper {
public:
    /// The move to play in the next frame.
    Move resolve(Move move) {
        if (move.hop && (bounced || resting || (tapped && lastVy > 3.0f)))
            move.jump = true;
        // The second tap follows a hop's first one, not a plain jump.
        tapped = move.hop && move.jump && !tapped;
        move.hop = false;
        return move;
    }

    /// The ball's vertical speed after the frame just played, in m/s.
    void observe(float vy) {
        bounced = lastVy <= 0.0f && vy > 0.0f;
        resting = std::fabs(lastVy) < 0.05f && std::fabs(vy) < 0.05f;
        lastVy = vy;
    }

private:
    float lastVy = 0.0f;
    bool bounced = false;
    bool resting = false;
    bool tapped = false;
};

inline void queueMove(harness::FrameDriver& driver, Move before, Move now) {
    std::vector<ReplayEvent> events;
    appendEvents(events, 0, before, now);
    for (const ReplayEvent& e : events)
        e.press ? driver.pressKey(e.key) : driver.releaseKey(e.key);
}

inline Replay toReplay(const Moves& moves, int endFrame) {
    Replay replay;
    Move before;
    for (int frame = 0; frame < static_cast<int>(moves.size()); ++frame) {
        appendEvents(replay.events, frame, before, moves[frame]);
        before = moves[frame];
    }
    replay.endFrame = endFrame;
    return replay;
}

} // namespace gx::proof
