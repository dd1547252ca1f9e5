/*
 * Makes the target's context current before the lock is taken.
 */
#include "app/GlContextHold.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

namespace gx {

GlContextHold::GlContextHold(sf::RenderTarget& target) : targetActive(target.setActive(true)) {}

} // namespace gx
