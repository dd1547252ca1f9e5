#pragma once

#include "scene/GameObject.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace gx {

class ColoredDoor;

/// Hashes all four channels: colours that differ only in alpha are different colours.
struct ColorHash {
    std::size_t operator()(const sf::Color& color) const {
        return std::hash<std::uint32_t>()(color.toInteger());
    }
};

/// The bookkeeper between coloured keys and doors: per colour it counts the keys still lying in
/// the level and keeps the doors of that colour, and when the last key of a colour is collected
/// every door of that colour opens. Found by its name "KeyController".
///
/// It takes itself out of the update and draw order when registered; it stays owned and
/// findable. Once removed, every operation does nothing.
class KeyController : public GameObject {
public:
    static constexpr int Depth = -1000;

    explicit KeyController(Game& owner);

    void registerKey(const sf::Color& color);
    /// Opens the doors of the colour when its count drops from 1 to 0.
    void keyCollected(const sf::Color& color);
    void registerDoor(ColoredDoor* door);
    /// True if the door was registered.
    bool unregisterDoor(ColoredDoor* door);

    /// Keys of that colour registered and not yet collected.
    std::uint16_t getKeyCount(const sf::Color& color) const;

    void onCreate() override;
    void onDestroy() override;
    void update(float dt) override;

protected:
    void render(sf::RenderTarget& target, sf::RenderStates& states) const override;

private:
    std::unordered_map<sf::Color, std::uint16_t, ColorHash> keyCounts;
    std::unordered_multimap<sf::Color, ColoredDoor*, ColorHash> doors;
    bool destroyed = false;
};

/// The level's controller, or null when there is none.
KeyController* findKeyController(Game& game);

/// The level's controller, for a coloured key or door to register with; throws
/// std::logic_error ("Cannot instanciate colored doors without a key controller.") when the
/// level has none.
KeyController& keyControllerFor(Game& game);

} // namespace gx
