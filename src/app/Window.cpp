/*
 * Fills in the context settings, with antialiasing set through the compat layer because SFML
 * versions spell that field differently, then delegates to openWindow.
 */
#include "app/Window.hpp"

#include "app/SfmlCompat.hpp"

namespace gx {

std::unique_ptr<sf::RenderWindow> createGameWindow(unsigned antialiasingLevel) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    compat::setAntialiasing(settings, antialiasingLevel);
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    return compat::openWindow({800, 600}, 32, sf::String("KPLX Zorvane"), settings);
}

} // namespace gx
