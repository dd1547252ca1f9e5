#pragma once

#include <SFML/Config.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/String.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/GlResource.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cstdint>
#include <memory>
#include <optional>

// The one place where the game's code differs between SFML 2.5, 2.6 and 3.x. Everything else
// is written in what all three share: the sf::Vector2 overloads, sf::Keyboard::Key::A,
// std::uint8_t, sf::PrimitiveType::Triangles, deleted copies. What cannot be written one way
// for all of them (how events are polled, made and read, window, image and render-texture
// creation, angles, rectangles' members, the OpenGL context hold, a few renamed names) is here,
// and only this header and SfmlCompat.cpp ask which SFML they are built against.
namespace gx::compat {

// ---- Events -------------------------------------------------------------------------------------

/// What an event is about, the same on every SFML version. Other is an event only some versions
/// deliver (SFML 2's old MouseWheelMoved, SFML 3's MouseMovedRaw); the game forwards it like
/// any event it does not consume.
enum class EventKind : std::uint8_t {
    Closed,
    Resized,
    LostFocus,
    GainedFocus,
    TextEntered,
    KeyPressed,
    KeyReleased,
    MouseWheelScrolled,
    MouseButtonPressed,
    MouseButtonReleased,
    MouseMoved,
    MouseEntered,
    MouseLeft,
    JoystickButtonPressed,
    JoystickButtonReleased,
    JoystickMoved,
    JoystickConnected,
    JoystickDisconnected,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    SensorChanged,
    Other,
    Count ///< The number of kinds, not a kind.
};

/// The next event of the window's queue, or nothing once it is empty.
std::optional<sf::Event> pollEvent(sf::Window& window);

EventKind kindOf(const sf::Event& event);
/// The key of a KeyPressed or KeyReleased event; Unknown for any other kind.
sf::Keyboard::Key keyOf(const sf::Event& event);
/// The button of a MouseButtonPressed or MouseButtonReleased event; for any other kind a value
/// past the last button (ButtonCount), which is no button.
sf::Mouse::Button buttonOf(const sf::Event& event);
/// The character of a TextEntered event; 0 for any other kind.
char32_t textOf(const sf::Event& event);
/// The new size of a Resized event, in pixels; 0 x 0 for any other kind.
sf::Vector2u sizeOf(const sf::Event& event);

/// An event of that kind with all its data zero: what the harness and the tests queue where
/// only the kind matters. A kind that carries a key, a button or a size gets Unknown, Left and
/// 0 x 0; Other gives an event of a kind only this SFML version has.
sf::Event makeEvent(EventKind kind);
/// kind is KeyPressed or KeyReleased; any other kind gives a KeyReleased.
sf::Event keyEvent(EventKind kind, sf::Keyboard::Key key);
/// kind is MouseButtonPressed or MouseButtonReleased; any other kind gives a release.
sf::Event buttonEvent(EventKind kind, sf::Mouse::Button button, sf::Vector2i position = {});
sf::Event resizedEvent(sf::Vector2u size);
sf::Event textEvent(char32_t unicode);
sf::Event mouseMovedEvent(sf::Vector2i position);
sf::Event wheelEvent(sf::Mouse::Wheel wheel, float delta, sf::Vector2i position = {});

/// The number of mouse buttons and keys SFML knows: each button and key is below its count.
inline constexpr unsigned ButtonCount = sf::Mouse::ButtonCount;
inline constexpr unsigned KeyCount = sf::Keyboard::KeyCount;
/// The names SFML 3 gave to the extra buttons and the wheels.
extern const sf::Mouse::Button ExtraButton1;
extern const sf::Mouse::Button ExtraButton2;
extern const sf::Mouse::Wheel VerticalWheel;
extern const sf::Mouse::Wheel HorizontalWheel;

// ---- Windows ------------------------------------------------------------------------------------

/// A window of that size and colour depth, with the default style (titled, resizable, closable).
std::unique_ptr<sf::RenderWindow> openWindow(sf::Vector2u size, unsigned bitsPerPixel,
                                             const sf::String& title,
                                             const sf::ContextSettings& settings);
unsigned antialiasingOf(const sf::ContextSettings& settings);
void setAntialiasing(sf::ContextSettings& settings, unsigned level);
/// The system's handle of the window (an HWND on Windows, an X window id on X11).
sf::WindowHandle nativeHandle(const sf::Window& window);

// ---- OpenGL contexts ----------------------------------------------------------------------------

/// Keeps SFML's per-thread OpenGL context state alive while it lives, which a game holds for its
/// window's whole life but its last moment.
///
/// SFML 2 wraps every texture bind, every clear and every display in a transient context lock,
/// and the outermost such lock creates that state on the heap and frees it again: about twenty
/// allocations in every frame of a level. With this lock held, every other one nests in it and
/// allocates nothing. It activates the target first, so that it finds a context current and
/// changes nothing. While it lives, SFML no longer activates a context of its own for GL work,
/// so the target's context must stay current: nothing in the game activates another or
/// deactivates it.
///
/// SFML 3 counts its transient locks on the context that is current, allocating nothing, and
/// aborts when that context goes (the window closes) with a lock still counted on it. There the
/// hold only activates the target.
#if SFML_VERSION_MAJOR >= 3
class GlContextHold {
public:
    explicit GlContextHold(sf::RenderTarget& target);

private:
    [[maybe_unused]] bool targetActive;
};
#else
class GlContextHold : sf::GlResource {
public:
    explicit GlContextHold(sf::RenderTarget& target);

private:
    // Set first: the lock must be taken with the target's context current.
    [[maybe_unused]] bool targetActive;
    TransientContextLock lock;
};
#endif

// ---- Images and render textures -----------------------------------------------------------------

/// The target (re)made at that size; false if the system cannot give one.
[[nodiscard]] bool resize(sf::RenderTexture& target, sf::Vector2u size);
/// The image made anew at that size, every pixel of that colour.
void resize(sf::Image& image, sf::Vector2u size, sf::Color color = sf::Color::Black);
sf::Color pixelAt(const sf::Image& image, sf::Vector2u at);
void setPixel(sf::Image& image, sf::Vector2u at, sf::Color color);

// ---- Rectangles ---------------------------------------------------------------------------------

template <typename T> sf::Vector2<T> positionOf(const sf::Rect<T>& rect) {
#if SFML_VERSION_MAJOR >= 3
    return rect.position;
#else
    return {rect.left, rect.top};
#endif
}

template <typename T> sf::Vector2<T> sizeOf(const sf::Rect<T>& rect) {
#if SFML_VERSION_MAJOR >= 3
    return rect.size;
#else
    return {rect.width, rect.height};
#endif
}

// ---- Angles, in degrees -------------------------------------------------------------------------

/// What sf::Transformable::setRotation stores: the angle brought into [0, 360).
float wrapDegrees(float degrees);
/// transform.rotate(degrees) as SFML 2 computes it, to the bit on every version: the levels place
/// their pieces with it, so the simulation depends on it.
sf::Transform& rotate(sf::Transform& transform, float degrees);
void setRotation(sf::Transformable& transformable, float degrees);
float rotationOf(const sf::Transformable& transformable);

} // namespace gx::compat
