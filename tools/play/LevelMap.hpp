#pragma once

#include "harness/proof/Moves.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstddef>

#include <vector>

namespace gx::play {

using namespace proof;

/// A picture of a whole level: the level drawn by the game's own drawing code into an offscreen
/// target whose view covers the level, scaled to a given width, with the ball's path traced
/// over it and the keys numbered in the order they were collected.
class LevelMap {
public:
    static constexpr unsigned DefaultWidth = 1600;

    /// What the map of one leg of a route marks: the leg's own part of the path, drawn brighter
    /// than the path before it, and the box the leg's goal lies in (metres).
    struct LegFocus {
        /// The index in the path from which on the path is the leg's.
        std::size_t legFrom;
        b2Vec2 goalMin, goalMax;
    };

    /// Draws the current level as it looks now; call it while the level is fresh, so that its
    /// keys and closed doors are in the picture. Needs a level scene.
    void capture(const Game& game, unsigned width = DefaultWidth);
    bool captured() const { return ready; }

    /// The captured level with the path (metres) and the pickups drawn over it, and the leg's
    /// marks if given. May be called more than once for one capture.
    sf::Image compose(const std::vector<b2Vec2>& path, const std::vector<Pickup>& pickups,
                      const LegFocus* focus = nullptr);

private:
    sf::Vector2f toMap(b2Vec2 metres) const;

    sf::RenderTexture target;
    /// The level as captured, for each composition to start from.
    sf::Texture picture;
    float scale = 1.0f;
    float levelHeight = 0.0f;
    bool ready = false;
};

} // namespace gx::play
