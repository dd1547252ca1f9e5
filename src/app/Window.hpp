#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include <memory>

namespace gx {

/// The game's window: 800 x 600 at 32 bits per pixel, titled "KPLX Zorvane", default style,
/// antialiasing 8 on an OpenGL 2.0 context. The frame limit is the caller's: the game holds
/// 60 frames per second, tools that drive frames themselves run unlimited.
std::unique_ptr<sf::RenderWindow> createGameWindow();

} // namespace gx
