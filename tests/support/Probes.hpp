#pragma once

// Scenes and objects that write down every hook the game calls on them, so a test can compare
// what happened, in order, with what should have happened.

#include "app/Game.hpp"
#include "app/SfmlCompat.hpp"
#include "app/Window.hpp"
#include "scene/GameObject.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/Scene.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gx::test {

/// Entries "label.hook" in the order the hooks ran.
using Log = std::vector<std::string>;

/// A Game on a hidden game window without antialiasing, as FrameDriver makes it, for tests that
/// need to own (and destroy) the Game itself; everything else uses FrameDriver.
inline std::unique_ptr<Game> makeHiddenGame() {
    auto window = createGameWindow(0);
    window->setVisible(false);
    return std::make_unique<Game>(std::move(window));
}

/// An object that logs create, update, draw, destroy and delete (its destructor), and runs an
/// optional action in update, onDestroy and its destructor.
class ProbeObject : public GameObject {
public:
    ProbeObject(Game& owner, Log& givenLog, std::string givenLabel, int givenDepth = 0,
                std::string givenName = {})
        : GameObject(owner, std::move(givenName)), log(givenLog), label(std::move(givenLabel)) {
        owner.getInstanceManager().setDepth(*this, givenDepth);
    }
    ~ProbeObject() override {
        log.push_back(label + ".delete");
        if (whenDeleted)
            whenDeleted();
    }

    void onCreate() override { log.push_back(label + ".create"); }
    void onDestroy() override {
        log.push_back(label + ".destroy");
        if (whenDestroyed)
            whenDestroyed();
    }
    void update(float dt) override {
        log.push_back(label + ".update");
        lastDt = dt;
        if (whenUpdated)
            whenUpdated();
    }

    std::function<void()> whenUpdated;
    std::function<void()> whenDestroyed;
    std::function<void()> whenDeleted;
    float lastDt = -1.0f;
    /// Where the states handed to the last render put the object's own origin.
    mutable sf::Vector2f lastRenderOrigin;

protected:
    void render(sf::RenderTarget&, sf::RenderStates& states) const override {
        log.push_back(label + ".draw");
        lastRenderOrigin = states.transform.transformPoint({0.0f, 0.0f});
    }

    Log& log;
    std::string label;
};

/// Not a level: objects that need a level refuse this scene.
constexpr SceneKind ProbeKind = static_cast<SceneKind>(1);

/// A scene that logs its hooks and otherwise behaves like a level without physics: its update
/// runs the object update pass and its draw draws the registered objects.
class ProbeScene : public Scene {
public:
    ProbeScene(Game& owner, Log& givenLog, std::string givenLabel)
        : Scene(ProbeKind, owner), log(givenLog), label(std::move(givenLabel)) {}
    ~ProbeScene() override {
        log.push_back(label + ".delete");
        if (whenDeleted)
            whenDeleted();
    }

    void onEnter() override {
        log.push_back(label + ".enter");
        if (whenEntered)
            whenEntered();
    }
    void handleEvent(const sf::Event& event) override {
        log.push_back(label + ".event");
        events.push_back(compat::kindOf(event));
        if (whenEvent)
            whenEvent(event);
    }
    void update(float dt) override {
        log.push_back(label + ".update");
        dts.push_back(dt);
        if (whenUpdated)
            whenUpdated();
        getGame().getInstanceManager().update(dt);
    }
    void onExit() override { log.push_back(label + ".exit"); }

    std::function<void()> whenEntered;
    std::function<void(const sf::Event&)> whenEvent;
    std::function<void()> whenUpdated;
    std::function<void()> whenDeleted;
    std::vector<compat::EventKind> events;
    std::vector<float> dts;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override {
        log.push_back(label + ".draw");
        target.draw(getGame().getInstanceManager(), states);
    }

    Log& log;
    std::string label;
};

} // namespace gx::test
