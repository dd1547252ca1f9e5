#pragma once

#include "physics/Box2dObject.hpp"

#include <SFML/Graphics/Color.hpp>

#include <string>

namespace gx {

/// A barrier of one colour, opened by the KeyController when the last key of its colour has
/// been collected. Registers with the controller when created and unregisters when removed;
/// creating one without a controller throws std::logic_error.
class ColoredDoor : public Box2dObject {
public:
    ColoredDoor(Game& owner, const sf::Color& doorColor, std::string objectName);

    const sf::Color& getColor() const { return color; }

    void onCreate() override;
    void onDestroy() override;

    /// The door becomes passable. Does nothing if it is open already.
    virtual void open() = 0;
    /// The door becomes solid again. Does nothing if it is closed already.
    virtual void close() = 0;

private:
    sf::Color color;
};

} // namespace gx
