/*
 * A level scene with a fixed size and its own entry and restart steps.
 */
#pragma once

#include "scene/SceneLevel.hpp"

namespace gx {

class SceneLevel2 : public SceneLevel {
public:
    using SceneLevel::SceneLevel;

    void onEnter() override;
    sf::Vector2i getLevelSize() const override { return {2160, 1125}; }
    void restart() override;
};

} // namespace gx
