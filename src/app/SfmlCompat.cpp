/*
 * Gives the game one set of functions over SFML 2 and SFML 3, with SFML_VERSION_MAJOR choosing
 * which of two implementations is built. Events pass through in both directions: kindOf classifies
 * one, keyOf, buttonOf, textOf and sizeOf read its data, and makeEvent and its specialised
 * siblings build one. A reader given the wrong kind of event answers with a neutral value instead
 * of failing. Thin wrappers for windows, images and transformables cover calls whose names or
 * parameters differ. The angle functions at the end are shared, so that rotations come out the
 * same on either version.
 */
#include "app/SfmlCompat.hpp"

#include <SFML/Config.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <cmath>
#include <iterator>
#include <type_traits>

namespace gx::compat {

#if SFML_VERSION_MAJOR >= 3

// SFML 3: an event is a variant of one struct per kind, read with getIf; the queue hands out
// optionals.

namespace {

// The kinds in the order of sf::Event's variant, which visit reaches through the struct types.
template <typename T> constexpr EventKind kindOfType() {
    using E = sf::Event;
    // The chain is resolved at compile time for each type in the variant. A type it does not name,
    // such as MouseMovedRaw, compiles without complaint and becomes Other.
    if constexpr (std::is_same_v<T, E::Closed>)
        return EventKind::Closed;
    else if constexpr (std::is_same_v<T, E::Resized>)
        return EventKind::Resized;
    else if constexpr (std::is_same_v<T, E::FocusLost>)
        return EventKind::LostFocus;
    else if constexpr (std::is_same_v<T, E::FocusGained>)
        return EventKind::GainedFocus;
    else if constexpr (std::is_same_v<T, E::TextEntered>)
        return EventKind::TextEntered;
    else if constexpr (std::is_same_v<T, E::KeyPressed>)
        return EventKind::KeyPressed;
    else if constexpr (std::is_same_v<T, E::KeyReleased>)
        return EventKind::KeyReleased;
    else if constexpr (std::is_same_v<T, E::MouseWheelScrolled>)
        return EventKind::MouseWheelScrolled;
    else if constexpr (std::is_same_v<T, E::MouseButtonPressed>)
        return EventKind::MouseButtonPressed;
    else if constexpr (std::is_same_v<T, E::MouseButtonReleased>)
        return EventKind::MouseButtonReleased;
    else if constexpr (std::is_same_v<T, E::MouseMoved>)
        return EventKind::MouseMoved;
    else if constexpr (std::is_same_v<T, E::MouseEntered>)
        return EventKind::MouseEntered;
    else if constexpr (std::is_same_v<T, E::MouseLeft>)
        return EventKind::MouseLeft;
    else if constexpr (std::is_same_v<T, E::JoystickButtonPressed>)
        return EventKind::JoystickButtonPressed;
    else if constexpr (std::is_same_v<T, E::JoystickButtonReleased>)
        return EventKind::JoystickButtonReleased;
    else if constexpr (std::is_same_v<T, E::JoystickMoved>)
        return EventKind::JoystickMoved;
    else if constexpr (std::is_same_v<T, E::JoystickConnected>)
        return EventKind::JoystickConnected;
    else if constexpr (std::is_same_v<T, E::JoystickDisconnected>)
        return EventKind::JoystickDisconnected;
    else if constexpr (std::is_same_v<T, E::TouchBegan>)
        return EventKind::TouchBegan;
    else if constexpr (std::is_same_v<T, E::TouchMoved>)
        return EventKind::TouchMoved;
    else if constexpr (std::is_same_v<T, E::TouchEnded>)
        return EventKind::TouchEnded;
    else if constexpr (std::is_same_v<T, E::SensorChanged>)
        return EventKind::SensorChanged;
    else
        return EventKind::Other;
}

} // namespace

std::optional<sf::Event> pollEvent(sf::Window& window) {
    return window.pollEvent();
}

EventKind kindOf(const sf::Event& event) {
    // The lambda receives a const reference, so decay must strip both the const and the reference.
    // Without it no is_same test would match and every event would be Other.
    return event.visit([](const auto& data) { return kindOfType<std::decay_t<decltype(data)>>(); });
}

// Presses and releases are unrelated struct types in SFML 3, so each is tried in turn; getIf gives
// null when the event holds something else.
sf::Keyboard::Key keyOf(const sf::Event& event) {
    if (const auto* pressed = event.getIf<sf::Event::KeyPressed>())
        return pressed->code;
    if (const auto* released = event.getIf<sf::Event::KeyReleased>())
        return released->code;
    return sf::Keyboard::Key::Unknown;
}

sf::Mouse::Button buttonOf(const sf::Event& event) {
    if (const auto* pressed = event.getIf<sf::Event::MouseButtonPressed>())
        return pressed->button;
    if (const auto* released = event.getIf<sf::Event::MouseButtonReleased>())
        return released->button;
    // Button is a scoped enum in SFML 3, so the count needs a cast to serve as the answer for no
    // button. It names no real button, so test for it before using the result as one.
    return static_cast<sf::Mouse::Button>(ButtonCount);
}

// Zero also stands for an event that is not text, so a typed null character cannot be told from no
// text at all; kindOf can tell them apart.
char32_t textOf(const sf::Event& event) {
    const auto* text = event.getIf<sf::Event::TextEntered>();
    return text ? text->unicode : 0;
}

// An event of another kind gives 0 x 0, the same as a window resized to nothing.
sf::Vector2u sizeOf(const sf::Event& event) {
    const auto* resized = event.getIf<sf::Event::Resized>();
    return resized ? resized->size : sf::Vector2u{};
}

// The event carries default data: a resize is 0 x 0, and a mouse button event is the left button
// at (0, 0), because Left is the enum's zero value. Use the specialised makers where the data
// matters.
sf::Event makeEvent(EventKind kind) {
    using E = sf::Event;
    switch (kind) {
    case EventKind::Closed:
        return E::Closed{};
    case EventKind::Resized:
        return E::Resized{};
    case EventKind::LostFocus:
        return E::FocusLost{};
    case EventKind::GainedFocus:
        return E::FocusGained{};
    case EventKind::TextEntered:
        return E::TextEntered{};
    case EventKind::KeyPressed:
    case EventKind::KeyReleased:
        // A value-initialised key is A, not Unknown as the kinds' contract has it.
        return keyEvent(kind, sf::Keyboard::Key::Unknown);
    case EventKind::MouseWheelScrolled:
        return E::MouseWheelScrolled{};
    case EventKind::MouseButtonPressed:
        return E::MouseButtonPressed{};
    case EventKind::MouseButtonReleased:
        return E::MouseButtonReleased{};
    case EventKind::MouseMoved:
        return E::MouseMoved{};
    case EventKind::MouseEntered:
        return E::MouseEntered{};
    case EventKind::MouseLeft:
        return E::MouseLeft{};
    case EventKind::JoystickButtonPressed:
        return E::JoystickButtonPressed{};
    case EventKind::JoystickButtonReleased:
        return E::JoystickButtonReleased{};
    case EventKind::JoystickMoved:
        return E::JoystickMoved{};
    case EventKind::JoystickConnected:
        return E::JoystickConnected{};
    case EventKind::JoystickDisconnected:
        return E::JoystickDisconnected{};
    case EventKind::TouchBegan:
        return E::TouchBegan{};
    case EventKind::TouchMoved:
        return E::TouchMoved{};
    case EventKind::TouchEnded:
        return E::TouchEnded{};
    case EventKind::SensorChanged:
        return E::SensorChanged{};
    case EventKind::Other:
    case EventKind::Count:
        break;
    }
    // Other and Count both end here. kindOfType does not list MouseMovedRaw, so kindOf reads the
    // result back as Other; naming that type there would break the round trip.
    return E::MouseMovedRaw{};
}

// Any kind except KeyPressed makes a release, so the caller must pass one of the two key kinds.
// Modifiers and scancode keep SFML's defaults.
sf::Event keyEvent(EventKind kind, sf::Keyboard::Key key) {
    if (kind == EventKind::KeyPressed) {
        sf::Event::KeyPressed pressed;
        pressed.code = key;
        return pressed;
    }
    sf::Event::KeyReleased released;
    released.code = key;
    return released;
}

// As with keys, any kind except MouseButtonPressed makes a release.
sf::Event buttonEvent(EventKind kind, sf::Mouse::Button button, sf::Vector2i position) {
    if (kind == EventKind::MouseButtonPressed)
        return sf::Event::MouseButtonPressed{button, position};
    return sf::Event::MouseButtonReleased{button, position};
}

sf::Event resizedEvent(sf::Vector2u size) {
    return sf::Event::Resized{size};
}

sf::Event textEvent(char32_t unicode) {
    return sf::Event::TextEntered{unicode};
}

sf::Event mouseMovedEvent(sf::Vector2i position) {
    return sf::Event::MouseMoved{position};
}

sf::Event wheelEvent(sf::Mouse::Wheel wheel, float delta, sf::Vector2i position) {
    return sf::Event::MouseWheelScrolled{wheel, delta, position};
}

const sf::Mouse::Button ExtraButton1 = sf::Mouse::Button::Extra1;
const sf::Mouse::Button ExtraButton2 = sf::Mouse::Button::Extra2;
const sf::Mouse::Wheel VerticalWheel = sf::Mouse::Wheel::Vertical;
const sf::Mouse::Wheel HorizontalWheel = sf::Mouse::Wheel::Horizontal;

// SFML 3 takes windowed or fullscreen as a separate state, no longer as part of the style.
std::unique_ptr<sf::RenderWindow> openWindow(sf::Vector2u size, unsigned bitsPerPixel,
                                             const sf::String& title,
                                             const sf::ContextSettings& settings) {
    return std::make_unique<sf::RenderWindow>(sf::VideoMode(size, bitsPerPixel), title,
                                              sf::Style::Default, sf::State::Windowed, settings);
}

// The field differs between versions by one capital letter, which is why reading and writing it go
// through functions.
unsigned antialiasingOf(const sf::ContextSettings& settings) {
    return settings.antiAliasingLevel;
}

void setAntialiasing(sf::ContextSettings& settings, unsigned level) {
    settings.antiAliasingLevel = level;
}

sf::WindowHandle nativeHandle(const sf::Window& window) {
    return window.getNativeHandle();
}

// False means that SFML could not create the texture at that size, and the target must not be
// drawn to then.
bool resize(sf::RenderTexture& target, sf::Vector2u size) {
    return target.resize(size);
}

// The image is made anew and filled with the colour; its former pixels are not kept.
void resize(sf::Image& image, sf::Vector2u size, sf::Color color) {
    image.resize(size, color);
}

// The position must lie inside the image: for a width of 16, x runs from 0 to 15. SFML reports no
// error for one outside.
sf::Color pixelAt(const sf::Image& image, sf::Vector2u at) {
    return image.getPixel(at);
}

void setPixel(sf::Image& image, sf::Vector2u at, sf::Color color) {
    image.setPixel(at, color);
}

// SFML 3 takes an Angle, so the number has to be marked as degrees.
void setRotation(sf::Transformable& transformable, float degrees) {
    transformable.setRotation(sf::degrees(degrees));
}

// SFML keeps the angle wrapped to one turn, so a rotation set to -90 reads back as 270.
float rotationOf(const sf::Transformable& transformable) {
    return transformable.getRotation().asDegrees();
}

#else

// SFML 2.5 and 2.6: an event is a tagged union, filled in by pollEvent.

std::optional<sf::Event> pollEvent(sf::Window& window) {
    // The event is left unset until pollEvent returns true, so it is read only in that case. An
    // empty queue gives nullopt, as SFML 3's own call does.
    sf::Event event;
    if (window.pollEvent(event))
        return event;
    return std::nullopt;
}

EventKind kindOf(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::Closed:
        return EventKind::Closed;
    case sf::Event::Resized:
        return EventKind::Resized;
    case sf::Event::LostFocus:
        return EventKind::LostFocus;
    case sf::Event::GainedFocus:
        return EventKind::GainedFocus;
    case sf::Event::TextEntered:
        return EventKind::TextEntered;
    case sf::Event::KeyPressed:
        return EventKind::KeyPressed;
    case sf::Event::KeyReleased:
        return EventKind::KeyReleased;
    case sf::Event::MouseWheelScrolled:
        return EventKind::MouseWheelScrolled;
    case sf::Event::MouseButtonPressed:
        return EventKind::MouseButtonPressed;
    case sf::Event::MouseButtonReleased:
        return EventKind::MouseButtonReleased;
    case sf::Event::MouseMoved:
        return EventKind::MouseMoved;
    case sf::Event::MouseEntered:
        return EventKind::MouseEntered;
    case sf::Event::MouseLeft:
        return EventKind::MouseLeft;
    case sf::Event::JoystickButtonPressed:
        return EventKind::JoystickButtonPressed;
    case sf::Event::JoystickButtonReleased:
        return EventKind::JoystickButtonReleased;
    case sf::Event::JoystickMoved:
        return EventKind::JoystickMoved;
    case sf::Event::JoystickConnected:
        return EventKind::JoystickConnected;
    case sf::Event::JoystickDisconnected:
        return EventKind::JoystickDisconnected;
    case sf::Event::TouchBegan:
        return EventKind::TouchBegan;
    case sf::Event::TouchMoved:
        return EventKind::TouchMoved;
    case sf::Event::TouchEnded:
        return EventKind::TouchEnded;
    case sf::Event::SensorChanged:
        return EventKind::SensorChanged;
    // Takes in the types without a kind of their own, among them the old MouseWheelMoved that
    // makeEvent uses for Other.
    default:
        return EventKind::Other;
    }
}

// The key member of the union holds data only for these two types. The type is tested first,
// because another event's bytes would otherwise be read as a key code.
sf::Keyboard::Key keyOf(const sf::Event& event) {
    const bool key = event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased;
    return key ? event.key.code : sf::Keyboard::Key::Unknown;
}

sf::Mouse::Button buttonOf(const sf::Event& event) {
    const bool button =
        event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseButtonReleased;
    // ButtonCount is an enumerator in SFML 2, so it can be returned without a cast; it means no
    // button here too.
    return button ? event.mouseButton.button : sf::Mouse::ButtonCount;
}

char32_t textOf(const sf::Event& event) {
    return event.type == sf::Event::TextEntered ? event.text.unicode : 0;
}

// The size member is valid for Resized alone, so every other type gives 0 x 0.
sf::Vector2u sizeOf(const sf::Event& event) {
    if (event.type != sf::Event::Resized)
        return {};
    return {event.size.width, event.size.height};
}

sf::Event makeEvent(EventKind kind) {
    // Indexed by the value of EventKind, so the entries must stand in the order of that enum:
    // KeyPressed, sixth here, is found at index 5.
    static constexpr sf::Event::EventType types[] = {
        sf::Event::Closed,
        sf::Event::Resized,
        sf::Event::LostFocus,
        sf::Event::GainedFocus,
        sf::Event::TextEntered,
        sf::Event::KeyPressed,
        sf::Event::KeyReleased,
        sf::Event::MouseWheelScrolled,
        sf::Event::MouseButtonPressed,
        sf::Event::MouseButtonReleased,
        sf::Event::MouseMoved,
        sf::Event::MouseEntered,
        sf::Event::MouseLeft,
        sf::Event::JoystickButtonPressed,
        sf::Event::JoystickButtonReleased,
        sf::Event::JoystickMoved,
        sf::Event::JoystickConnected,
        sf::Event::JoystickDisconnected,
        sf::Event::TouchBegan,
        sf::Event::TouchMoved,
        sf::Event::TouchEnded,
        sf::Event::SensorChanged,
    };
    // Guards the length only: the 22 entries must fill the values below Other. Two entries swapped
    // would still compile and give events of the wrong type.
    static_assert(std::size(types) == static_cast<std::size_t>(EventKind::Other));
    sf::Event event{};
    const auto index = static_cast<std::size_t>(kind);
    // Other and Count lie past the table's end and become MouseWheelMoved, which kindOf turns back
    // into Other.
    event.type = index < std::size(types) ? types[index] : sf::Event::MouseWheelMoved;
    // Key code zero is A, so without this a plain key event would look like that key.
    if (event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased)
        event.key.code = sf::Keyboard::Key::Unknown;
    return event;
}

sf::Event keyEvent(EventKind kind, sf::Keyboard::Key key) {
    sf::Event event{};
    // Whatever is not KeyPressed becomes a release, matching the SFML 3 branch.
    event.type = kind == EventKind::KeyPressed ? sf::Event::KeyPressed : sf::Event::KeyReleased;
    event.key.code = key;
    return event;
}

sf::Event buttonEvent(EventKind kind, sf::Mouse::Button button, sf::Vector2i position) {
    sf::Event event{};
    // The type decides which union member readers look at, so it has to agree with the mouseButton
    // fields filled in below.
    event.type = kind == EventKind::MouseButtonPressed ? sf::Event::MouseButtonPressed
                                                       : sf::Event::MouseButtonReleased;
    event.mouseButton.button = button;
    event.mouseButton.x = position.x;
    event.mouseButton.y = position.y;
    return event;
}

sf::Event resizedEvent(sf::Vector2u size) {
    sf::Event event{};
    event.type = sf::Event::Resized;
    event.size.width = size.x;
    event.size.height = size.y;
    return event;
}

sf::Event textEvent(char32_t unicode) {
    sf::Event event{};
    event.type = sf::Event::TextEntered;
    event.text.unicode = unicode;
    return event;
}

sf::Event mouseMovedEvent(sf::Vector2i position) {
    sf::Event event{};
    event.type = sf::Event::MouseMoved;
    event.mouseMove.x = position.x;
    event.mouseMove.y = position.y;
    return event;
}

sf::Event wheelEvent(sf::Mouse::Wheel wheel, float delta, sf::Vector2i position) {
    sf::Event event{};
    // MouseWheelScrolled uses mouseWheelScroll; the similarly named mouseWheel member belongs to
    // the older MouseWheelMoved.
    event.type = sf::Event::MouseWheelScrolled;
    event.mouseWheelScroll.wheel = wheel;
    event.mouseWheelScroll.delta = delta;
    event.mouseWheelScroll.x = position.x;
    event.mouseWheelScroll.y = position.y;
    return event;
}

// SFML 2 has other names for the side buttons and wheels. These constants let callers name them
// without a version check.
const sf::Mouse::Button ExtraButton1 = sf::Mouse::XButton1;
const sf::Mouse::Button ExtraButton2 = sf::Mouse::XButton2;
const sf::Mouse::Wheel VerticalWheel = sf::Mouse::VerticalWheel;
const sf::Mouse::Wheel HorizontalWheel = sf::Mouse::HorizontalWheel;

std::unique_ptr<sf::RenderWindow> openWindow(sf::Vector2u size, unsigned bitsPerPixel,
                                             const sf::String& title,
                                             const sf::ContextSettings& settings) {
    // With no Fullscreen flag in the style, the window is an ordinary one, like State::Windowed in
    // SFML 3.
    return std::make_unique<sf::RenderWindow>(sf::VideoMode(size.x, size.y, bitsPerPixel), title,
                                              sf::Style::Default, settings);
}

unsigned antialiasingOf(const sf::ContextSettings& settings) {
    return settings.antialiasingLevel;
}

void setAntialiasing(sf::ContextSettings& settings, unsigned level) {
    settings.antialiasingLevel = level;
}

sf::WindowHandle nativeHandle(const sf::Window& window) {
    return window.getSystemHandle();
}

bool resize(sf::RenderTexture& target, sf::Vector2u size) {
    // SFML 2's create does the work of SFML 3's resize, and its result likewise tells whether the
    // texture could be made.
    return target.create(size.x, size.y);
}

void resize(sf::Image& image, sf::Vector2u size, sf::Color color) {
    image.create(size.x, size.y, color);
}

sf::Color pixelAt(const sf::Image& image, sf::Vector2u at) {
    return image.getPixel(at.x, at.y);
}

void setPixel(sf::Image& image, sf::Vector2u at, sf::Color color) {
    image.setPixel(at.x, at.y, color);
}

void setRotation(sf::Transformable& transformable, float degrees) {
    // SFML 2 takes plain degrees and wraps them itself, so no conversion is needed.
    transformable.setRotation(degrees);
}

float rotationOf(const sf::Transformable& transformable) {
    return transformable.getRotation();
}

#endif

// The initialiser matters for its effect: calling setActive makes the target's context current on
// this thread.
GlContextHold::GlContextHold(sf::RenderTarget& target) : targetActive(target.setActive(true)) {}

// ---- The same on every version ------------------------------------------------------------------

float wrapDegrees(float degrees) {
    // fmod is exact, so this is what SFML 2's setRotation stores, to the bit.
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its first argument: -450 leaves -90, which becomes 270, while 450
    // leaves 90 and needs no shift. A tiny negative remainder such as -0.000001 rounds to 360
    // itself when shifted, so the result can equal 360.
    if (wrapped < 0)
        wrapped += 360.0f;
    return wrapped;
}

sf::Transform& rotate(sf::Transform& transform, float degrees) {
    // SFML 2's own steps: degrees times pi, then over 180. SFML 3 multiplies by pi / 180 at once,
    // which rounds differently for some angles and moved the levels' pieces by a bit.
    const float radians = degrees * 3.141592654f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // The arguments run row by row. At 90 degrees the point (1, 0) goes to about (0, 1), which is
    // clockwise on screen because y points down.
    const sf::Transform rotation(cosine, -sine, 0.0f, sine, cosine, 0.0f, 0.0f, 0.0f, 1.0f);
    // combine changes the caller's transform in place and puts the rotation on its right, so
    // points are rotated first and then go through what was there before. With a shift of (10, 0)
    // already in it, 90 degrees takes (1, 0) to about (0, 1) and then to (10, 1).
    return transform.combine(rotation);
}

} // namespace gx::compat
