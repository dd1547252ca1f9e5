#pragma once

#include "physics/Box2dObject.hpp"

#include <SFML/Graphics/Color.hpp>

#include <string>

namespace gx {

/// A pick-up of one colour. Registers its colour with the KeyController when created and
/// reports itself collected exactly once: when collected, or when removed for any other
/// reason. Creating one without a controller throws std::logic_error.
class ColoredKey : public Box2dObject {
public:
    static constexpr int Depth = -11;

    ColoredKey(Game& owner, const sf::Color& keyColor, std::string objectName);

    const sf::Color& getColor() const { return color; }
    bool isCollected() const { return collected; }

    void onCreate() override;
    void onDestroy() override;

    /// Reports the key to the controller, the first time only.
    void collect();

private:
    sf::Color color;
    bool collected = false;
};

} // namespace gx
