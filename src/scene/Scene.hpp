#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>

namespace gx {

class Game;

/// What a scene is, so objects can tell a level from anything else before treating it as one.
enum class SceneKind : std::uint8_t { Level = 2 };

/// What the Game runs: it receives forwarded window events, is updated once per frame and
/// draws the frame. Scenes are owned by the Game from the moment they are handed to setScene.
class Scene : public sf::Drawable {
public:
    Scene(SceneKind sceneKind, Game& owner);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneKind getKind() const { return kind; }
    Game& getGame() const { return game; }

    /// Called once, when the scene has become current.
    virtual void onEnter() = 0;
    /// Every window event that the Input does not consume.
    virtual void handleEvent(const sf::Event& event) = 0;
    /// Once per frame with the duration of the previous frame, in seconds.
    virtual void update(float dt) = 0;
    /// Called once, when another scene replaces this one, before its objects are removed.
    virtual void onExit() = 0;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override = 0;

private:
    SceneKind kind;
    Game& game;
};

} // namespace gx
