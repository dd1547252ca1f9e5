#pragma once

#include <SFML/Window/GlResource.hpp>

namespace sf {
class RenderTarget;
}

namespace gx {

/// Keeps SFML's per-thread OpenGL context state alive while it lives.
///
/// SFML wraps every texture bind, every clear and every display in a transient context lock,
/// and the outermost such lock creates that state on the heap and frees it again: about twenty
/// allocations in every frame of a level. With this lock held, every other one nests in it and
/// allocates nothing.
///
/// It activates the target first, so that it finds a context current and changes nothing. While
/// it lives, SFML no longer activates a context of its own for GL work, so the target's context
/// must stay current: nothing in the game activates another or deactivates it.
class GlContextHold : sf::GlResource {
public:
    explicit GlContextHold(sf::RenderTarget& target);

private:
    // Set first: the lock must be taken with the target's context current.
    [[maybe_unused]] bool targetActive;
    TransientContextLock lock;
};

} // namespace gx
