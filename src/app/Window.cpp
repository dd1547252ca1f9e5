#include "app/Window.hpp"

namespace gx {

std::unique_ptr<sf::RenderWindow> createGameWindow(unsigned antialiasingLevel) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    settings.antialiasingLevel = antialiasingLevel;
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    const sf::VideoMode mode(800, 600, 32);
    return std::make_unique<sf::RenderWindow>(mode, sf::String("KPLX Zorvane"), sf::Style::Default,
                                              settings);
}

} // namespace gx
