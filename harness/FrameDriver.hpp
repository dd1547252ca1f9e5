#pragma once

#include "app/Game.hpp"
#include "harness/DisplayConnection.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gx::harness {

/// Runs the real game frame by frame at a fixed time step with scripted input: the one seam
/// that tests, the autopilot, the benchmarks and the soak drive the game through.
///
/// It owns a Game on an unlimited game window (no frame limit, so frames run as fast as they
/// can) with the default controls bound. The window has no antialiasing unless asked for the
/// player's: the software renderer pays for every sample, in windows nobody looks at. Events queued
/// between frames are fed to the next frame exactly as the window's own events would be.
class FrameDriver {
public:
    static constexpr float DefaultStep = 1.0f / 60.0f;

    /// Off for hidden windows; AsPlayer for a window a person watches, or whose frames must
    /// cost what the player's do.
    enum class Antialiasing { Off, AsPlayer };

    /// Throws std::runtime_error when there is no X display to open the window on.
    explicit FrameDriver(bool bindDefaults = true, bool visible = false,
                         Antialiasing antialiasing = Antialiasing::Off);
    ~FrameDriver();

    Game& game() { return *gamePtr; }

    void queue(const sf::Event& event) { events.push_back(event); }
    void pressKey(sf::Keyboard::Key key);
    void releaseKey(sf::Keyboard::Key key);
    /// One frame with the queued events, which are then forgotten: of the driver's step, or
    /// of `dt` when given.
    void frame() { frame(step); }
    void frame(float dt);
    void frames(int count) { frames(count, step); }
    void frames(int count, float dt);

    /// The frame time of frames given none: DefaultStep unless set. Replays and searches play
    /// at it, so a different one shows how a proof of play copes with different arithmetic.
    void setStep(float dt) { step = dt; }
    float getStep() const { return step; }

    /// Where the games of the drivers made from now on read their textures: this one folder
    /// instead of the game's own search from the working directory and the executable. For
    /// programs that run away from the Assets folder, as the tests of a build folder anywhere
    /// do; set once, before the first driver.
    static void setTextureFolder(std::string folder);

    /// Whether frames are drawn and shown (the default). Without drawing the game runs the
    /// same, only faster: for searches that play many trials nobody looks at.
    void setPresenting(bool on) { presenting = on; }

private:
    // Declared first, so that it outlives the game's window.
    DisplayConnection display;
    std::unique_ptr<Game> gamePtr;
    std::vector<sf::Event> events;
    bool presenting = true;
    float step = DefaultStep;
};

} // namespace gx::harness
