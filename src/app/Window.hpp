#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include <memory>

namespace gx {

/// The antialiasing level of the player's window.
inline constexpr unsigned PlayerAntialiasing = 8;

/// The game's window: 800 x 600 at 32 bits per pixel, titled "KPLX Zorvane", default style, on
/// an OpenGL 2.0 context with the given antialiasing level (the player's by default). The frame
/// limit is the caller's: the game holds 60 frames per second, tools that drive frames
/// themselves run unlimited.
std::unique_ptr<sf::RenderWindow> createGameWindow(unsigned antialiasingLevel = PlayerAntialiasing);

} // namespace gx
