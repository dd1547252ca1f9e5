#pragma once

#include <SFML/Window/Event.hpp>

#include <memory>
#include <vector>

namespace sf {
class RenderWindow;
}

namespace gx {

namespace compat {
class GlContextHold;
}
class InstanceManager;
class Input;
class ResourceManager;
class Scene;

/// The application object: owns the window, the three managers, the current scene and at most
/// one scene waiting to become current. It is the one place where scenes change.
///
/// A scene requested while a frame is being processed becomes pending and replaces the current
/// one at the start of the next frame; a frame in which that happens is neither drawn nor shown.
class Game {
public:
    explicit Game(std::unique_ptr<sf::RenderWindow> ownedWindow);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    sf::RenderWindow& getWindow() const { return *window; }
    InstanceManager& getInstanceManager() const { return *instanceManager; }
    ResourceManager& getResourceManager() const { return *resourceManager; }
    Input& getInput() const { return *input; }
    /// The current scene; null before the first switch.
    Scene* getScene() const { return scene.get(); }
    /// The scene waiting to become current at the start of the next frame, if any.
    Scene* getPendingScene() const { return pendingScene.get(); }
    bool isUpdating() const { return updating; }

    /// Changes the scene: at once outside a frame, otherwise at the start of the next frame.
    /// A scene that was already pending is destroyed without ever being entered.
    void setScene(std::unique_ptr<Scene> next);
    /// The immediate switch: onExit of the old scene, removal of its objects, destruction of
    /// the old scene, onEnter of the new one.
    void switchScene(std::unique_ptr<Scene> next);

    /// One frame with the window's own events; dt is the previous frame's duration in seconds.
    void frame(float dt);
    /// One frame whose events are exactly the given ones instead of the window's queue.
    /// Tests and tools drive the real game through this. It is drawn and shown only when
    /// `present` is true: drawing only reads the scene, so a frame that skips it leaves the game
    /// exactly where a drawn frame would; the autopilot's search plays its trials this way, as
    /// the software renderer dominates a frame.
    void frame(float dt, const std::vector<sf::Event>& events, bool present = true);

private:
    template <typename Poll> void runFrame(float dt, Poll poll, bool present = true);

    // Declaration order is destruction order, reversed: the scenes go first, the window last.
    std::unique_ptr<sf::RenderWindow> window;
    // For the window's whole life but its last moment.
    std::unique_ptr<compat::GlContextHold> glContext;
    std::unique_ptr<InstanceManager> instanceManager;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<Input> input;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Scene> pendingScene;
    bool updating = false;
};

} // namespace gx
