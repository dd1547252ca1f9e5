#pragma once

#include "scene/SceneLevel.hpp"

namespace gx {
struct LevelContent;
}

namespace gx {

class SceneLevel1 : public SceneLevel {
public:
    using SceneLevel::SceneLevel;

    /// The level's tables: what it places, where.
    static const LevelContent& content();

    void onEnter() override;
    sf::Vector2i getLevelSize() const override;
    void restart() override;
};

} // namespace gx
