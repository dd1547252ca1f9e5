#pragma once

#include "scene/SceneLevel.hpp"

namespace gx {

class SceneLevel1 : public SceneLevel {
public:
    using SceneLevel::SceneLevel;

    void onEnter() override;
    sf::Vector2i getLevelSize() const override { return {2880, 900}; }
    void restart() override;
};

} // namespace gx
