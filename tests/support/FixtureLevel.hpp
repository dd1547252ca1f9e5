#pragma once

// A small level built by the test itself, run inside the real Game through the FrameDriver:
// the test says what the level holds, scripts the keys and steps frames at a fixed dt.

#include "app/Game.hpp"
#include "app/SfmlCompat.hpp"
#include "harness/FrameDriver.hpp"
#include "objects/KeyController.hpp"
#include "physics/ObjectWorld.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gx::test {

/// A level that starts the way the game's levels do, its ObjectWorld first and then (unless
/// told otherwise) its KeyController, and then builds whatever the test asks for.
///
/// Restarting hands the Game a fresh instance with the same setup, so the builder runs again;
/// a test that keeps pointers to built objects should have the builder store them.
class FixtureLevel : public SceneLevel {
public:
    using Builder = std::function<void(InstanceManager&)>;

    struct Setup {
        Builder build;
        sf::Vector2i size{2880, 900};
        bool keyController = true;
        /// False: restart only counts the request and the level carries on.
        bool restartSwitches = true;
    };

    /// Shared by a level and every fresh instance that replaces it on restart.
    struct History {
        int entries = 0;
        int restartRequests = 0;
    };

    FixtureLevel(Game& owner, Setup givenSetup, std::shared_ptr<History> givenHistory)
        : SceneLevel(owner), setup(std::move(givenSetup)), history(std::move(givenHistory)) {}

    void onEnter() override {
        ++history->entries;
        createLevelBasics(setup.keyController);
        if (setup.build)
            setup.build(getGame().getInstanceManager());
    }

    sf::Vector2i getLevelSize() const override { return setup.size; }

    void restart() override {
        ++history->restartRequests;
        if (setup.restartSwitches)
            getGame().setScene(std::make_unique<FixtureLevel>(getGame(), setup, history));
    }

private:
    Setup setup;
    std::shared_ptr<History> history;
};

/// The real Game on a hidden window with the default controls, and a fixture level on request.
class FixtureLevelTest : public ::testing::Test {
protected:
    static constexpr float Dt = harness::FrameDriver::DefaultStep;

    Game& game() { return driver.game(); }
    InstanceManager& objects() { return game().getInstanceManager(); }

    /// Makes the level current at once (outside a frame), so it is built when this returns.
    FixtureLevel& enter(FixtureLevel::Setup setup) {
        game().setScene(std::make_unique<FixtureLevel>(game(), std::move(setup), history));
        return static_cast<FixtureLevel&>(*game().getScene());
    }
    FixtureLevel& enter(FixtureLevel::Builder build) {
        FixtureLevel::Setup setup;
        setup.build = std::move(build);
        return enter(std::move(setup));
    }

    SceneLevel& level() { return *currentLevel(game()); }
    b2World& world() { return *level().getWorld(); }

    /// The key goes down (or up) at the start of the next frame.
    void press(sf::Keyboard::Key key) { driver.pressKey(key); }
    void release(sf::Keyboard::Key key) { driver.releaseKey(key); }
    void frame() { driver.frame(Dt); }
    void frames(int count) { driver.frames(count, Dt); }
    /// Runs frames until the condition holds, at most `limit` of them; true if it held.
    bool framesUntil(const std::function<bool()>& condition, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    /// The objects of one kind that the registry owns, in no particular order.
    template <typename T> std::vector<T*> all() {
        std::vector<T*> found;
        for (const auto& [id, object] : objects().getObjects())
            if (auto* typed = dynamic_cast<T*>(object.get()))
                found.push_back(typed);
        return found;
    }

    std::shared_ptr<FixtureLevel::History> history = std::make_shared<FixtureLevel::History>();
    harness::FrameDriver driver;
};

/// An offscreen picture of a piece of level: `viewSize` level pixels around the level pixel
/// `centre`, magnified onto a texture of `textureSize` pixels so that thin lines show.
class Snapshot {
public:
    Snapshot(sf::Vector2f centre, sf::Vector2f viewSize, sf::Vector2u textureSize) {
        EXPECT_TRUE(compat::resize(texture, textureSize));
        texture.setView(sf::View(centre, viewSize));
        texture.clear(sf::Color::Black);
    }

    void draw(const sf::Drawable& drawable) { texture.draw(drawable); }
    sf::RenderTexture& target() { return texture; }

    /// Finishes the drawing; the picture can then be read.
    const sf::Image& take() {
        texture.display();
        image = texture.getTexture().copyToImage();
        return image;
    }

    /// The colour at a level pixel, after take().
    sf::Color at(sf::Vector2f levelPixel) const {
        const sf::Vector2i p = texture.mapCoordsToPixel(levelPixel);
        return compat::pixelAt(image, {static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)});
    }

    /// Whether a picture pixel within `reach` pixels of the level pixel has exactly this colour,
    /// after take(). One-pixel lines land on either side of a pixel border.
    bool near(sf::Vector2f levelPixel, const sf::Color& color, int reach = 1) const {
        const sf::Vector2i p = texture.mapCoordsToPixel(levelPixel);
        const sf::Vector2u size = image.getSize();
        for (int y = p.y - reach; y <= p.y + reach; ++y)
            for (int x = p.x - reach; x <= p.x + reach; ++x)
                if (x >= 0 && y >= 0 && x < int(size.x) && y < int(size.y) &&
                    compat::pixelAt(image, {unsigned(x), unsigned(y)}) == color)
                    return true;
        return false;
    }

    /// How many pixels of the picture have exactly this colour, after take().
    int count(const sf::Color& color) const {
        return countIf([&color](const sf::Color& pixel) { return pixel == color; });
    }

    /// How many pixels of the picture pass the test, after take().
    int countIf(const std::function<bool(const sf::Color&)>& test) const {
        int n = 0;
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = 0; x < image.getSize().x; ++x)
                n += test(compat::pixelAt(image, {x, y})) ? 1 : 0;
        return n;
    }

private:
    sf::RenderTexture texture;
    sf::Image image;
};

} // namespace gx::test
