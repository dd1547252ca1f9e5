#pragma once

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Transformable.hpp>

#include <functional>
#include <map>
#include <string>

namespace sf {
class RenderTarget;
}

namespace gx {

class Game;

/// The base of everything that lives in a scene. Owned by the InstanceManager, which calls the
/// hooks: onCreate when it registers the object, update once per frame, render (through draw)
/// while the object is visible, and onDestroy when it removes the object.
///
/// The transform is the object's own: physics objects keep metres and degrees in it.
class GameObject : public sf::Drawable, public sf::Transformable {
public:
    /// Takes the next id of the process; ids are never reused.
    GameObject(Game& owner, std::string objectName);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    bool isPersistent() const { return persistent; }
    /// A persistent object survives InstanceManager::clear, and so a scene switch.
    void setPersistent(bool value) { persistent = value; }
    Game& getGame() const { return game; }
    bool isRegistered() const { return registered; }
    int getId() const { return id; }
    const std::string& getName() const { return name; }
    /// Greater depths are updated and drawn first. Change it through InstanceManager::setDepth.
    int getDepth() const { return depth; }

    /// The rotation in degrees, kept brought into [0, 360) exactly as sf::Transformable does on
    /// SFML 2. SFML 3 keeps radians and gives back degrees a rounding away from those set, and
    /// bodies are made at the angle read here, so the object keeps its own.
    void setRotation(float degrees);
    float getRotation() const { return rotation; }

    /// Registered: collaborators can be looked up and bodies created here.
    virtual void onCreate();
    /// Removed: called after the object left the depth order, just before it is destroyed.
    virtual void onDestroy();
    /// Once per frame, with the previous frame's duration in seconds.
    virtual void update(float dt) = 0;

protected:
    /// Adds the object's transform to the states, then renders.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
    /// Draws the object with states that already hold its transform.
    virtual void render(sf::RenderTarget& target, sf::RenderStates& states) const = 0;

private:
    friend class InstanceManager;

    bool visible = true;
    bool persistent = false;
    Game& game;
    bool registered = false;
    int id;
    std::string name;
    int depth = 0;
    float rotation = 0.0f;
    // The object's entry in its registry's depth order, valid while it is registered there: the
    // registry erases it directly instead of searching the objects of the same depth for it.
    std::multimap<int, GameObject*, std::greater<int>>::iterator depthEntry;
};

} // namespace gx
