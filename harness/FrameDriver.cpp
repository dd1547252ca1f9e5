/*
 * Steps a Game by hand: key events gather in one vector, and the next frame passes them to the
 * game together. The constructor needs an open display before it makes the window and the game.
 */
#include "harness/FrameDriver.hpp"

#include "app/DefaultBindings.hpp"
#include "app/ResourceManager.hpp"
#include "app/SfmlCompat.hpp"
#include "app/Window.hpp"
#include "input/Input.hpp"

#include <stdexcept>

namespace gx::harness {

namespace {

// Empty for the game's own search.
std::string textureFolderOfNewDrivers;

} // namespace

void FrameDriver::setTextureFolder(std::string folder) {
    textureFolderOfNewDrivers = std::move(folder);
}

FrameDriver::FrameDriver(bool bindDefaults, bool visible, Antialiasing antialiasing) {
    // On X the member has already retried 40 times, 50 ms apart, before this test.
    if (!display)
        throw std::runtime_error("No X display: run under scripts/on-display (see ./test.sh).");
    auto window = createGameWindow(antialiasing == Antialiasing::AsPlayer ? PlayerAntialiasing : 0);
    window->setVisible(visible);
    gamePtr = std::make_unique<Game>(std::move(window));
    if (!textureFolderOfNewDrivers.empty())
        gamePtr->getResourceManager().setTextureFolders({textureFolderOfNewDrivers});
    if (bindDefaults)
        bindDefaultControls(gamePtr->getInput());
    events.reserve(16);
}

FrameDriver::~FrameDriver() = default;

void FrameDriver::pressKey(sf::Keyboard::Key key) {
    queue(compat::keyEvent(compat::EventKind::KeyPressed, key));
}

void FrameDriver::releaseKey(sf::Keyboard::Key key) {
    queue(compat::keyEvent(compat::EventKind::KeyReleased, key));
}

void FrameDriver::frame(float dt) {
    gamePtr->frame(dt, events, presenting);
    // Without this, the next frame would feed the same events again.
    events.clear();
}

// Queued events reach only the first of these frames; a count of zero or less runs none and leaves
// them queued.
void FrameDriver::frames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        frame(dt);
}

} // namespace gx::harness
