#include "PersonFrames.hpp"

#include "Walkthrough.hpp"

#include "app/SfmlCompat.hpp"
#include "scene/Scene.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

namespace gx::walkthrough {

namespace {

/// The three letters on the key caps, five by seven blocks each: the game has no font.
constexpr const char* glyphA[7] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr const char* glyphD[7] = {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."};
constexpr const char* glyphW[7] = {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"};

/// Frames a tap of W stays lit.
constexpr int TapShown = 8;

const sf::Color Lit(255, 200, 40);
const sf::Color Unlit(90, 90, 90);

/// A key cap of side `side` at `at`: filled and dark-lettered while held, an outline with a
/// grey letter when not.
void drawKey(sf::RenderTarget& target, sf::Vector2f at, float side, const char* const* glyph,
             bool held) {
    sf::RectangleShape cap({side, side});
    cap.setPosition(at);
    cap.setFillColor(held ? Lit : sf::Color(0, 0, 0, 160));
    cap.setOutlineColor(held ? Lit : Unlit);
    cap.setOutlineThickness(2.0f);
    target.draw(cap);
    const float block = side / 11.0f;
    sf::RectangleShape dot({block, block});
    dot.setFillColor(held ? sf::Color::Black : Unlit);
    const sf::Vector2f origin(at.x + 3.0f * block, at.y + 2.0f * block);
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (glyph[row][col] == '#') {
                dot.setPosition({origin.x + static_cast<float>(col) * block,
                                 origin.y + static_cast<float>(row) * block});
                target.draw(dot);
            }
}

std::string legFolder(int level, int leg) {
    char name[32];
    std::snprintf(name, sizeof name, "level%d-leg%02d", level, leg + 1);
    return name;
}

/// What changed in a key, `at` seconds into the leg, and where the ball was then: what the
/// walkthrough's sentences time the presses by. A tap's release is not told.
void noteChange(std::ostream& out, const Game& game, double at, bool was, bool now,
                const char* key) {
    if (was == now || (!now && key[0] == 'W'))
        return;
    if (const auto ball = readBall(game)) {
        char text[96];
        std::snprintf(text, sizeof text, "  %.2f s %s %s at (%.1f, %.1f) m\n", at,
                      now ? "press" : "release", key, ball->position.x, ball->position.y);
        out << text;
    }
}

} // namespace

bool drawPersonFrames(harness::FrameDriver& driver, const PersonRoute& route,
                      const std::string& dir, unsigned width, int every, std::ostream& out) {
    const Game& game = driver.game();
    const sf::RenderWindow& window = game.getWindow();
    const sf::Vector2u size = window.getSize();
    const unsigned height = width * size.y / size.x;
    sf::RenderTexture picture;
    if (!compat::resize(picture, {width, height}))
        throw std::runtime_error("Cannot make a picture to draw the frames into.");
    const sf::View keysView(
        sf::FloatRect({0.0f, 0.0f}, {static_cast<float>(width), static_cast<float>(height)}));
    const float side = static_cast<float>(width) / 16.0f;
    std::string unwritten;
    int currentLeg = -1, legFirst = 0, count = 0, lastFrame = 0, lastJump = -100;
    HeldKeys shown;
    const auto legDone = [&](int frame) {
        if (currentLeg >= 0)
            out << "level " << route.level << " leg " << currentLeg + 1 << ": frames " << legFirst
                << "-" << frame << ", " << count << " pictures\n";
    };
    const int legs = static_cast<int>(route.legs.size());
    PersonModel exact;
    exact.exactBefore = legs;
    const PersonRun run =
        playAsPerson(driver, route, legs, exact, 1, 0, [&](int frame, int leg, HeldKeys held) {
            if (leg != currentLeg) {
                legDone(frame - 1);
                currentLeg = leg;
                legFirst = frame;
                count = 0;
                const auto folder = std::filesystem::path(dir) / legFolder(route.level, leg);
                std::error_code made;
                std::filesystem::create_directories(folder, made);
                if (made && unwritten.empty())
                    unwritten = folder.string() + ": " + made.message();
            }
            lastFrame = frame;
            const double at = (frame - legFirst) / 60.0;
            noteChange(out, game, at, shown.left, held.left, "A");
            noteChange(out, game, at, shown.right, held.right, "D");
            noteChange(out, game, at, shown.jump, held.jump, "W");
            shown = held;
            // A tap holds W for two frames: lit a little longer, so that every tap shows.
            if (held.jump)
                lastJump = frame;
            held.jump = frame - lastJump < TapShown;
            if ((frame - legFirst) % every != 0)
                return;
            sf::View view = window.getView();
            picture.setView(view);
            picture.clear(sf::Color::Black);
            picture.draw(*game.getScene());
            picture.setView(keysView);
            const float y = static_cast<float>(height) - side * 1.3f;
            drawKey(picture, {side * 0.5f, y}, side, glyphA, held.left);
            drawKey(picture, {side * 1.8f, y}, side, glyphW, held.jump);
            drawKey(picture, {side * 3.1f, y}, side, glyphD, held.right);
            picture.display();
            char name[16];
            std::snprintf(name, sizeof name, "%04d.png", count++);
            const auto path = std::filesystem::path(dir) / legFolder(route.level, leg) / name;
            if (unwritten.empty() && !picture.getTexture().copyToImage().saveToFile(path.string()))
                unwritten = path.string();
        });
    legDone(lastFrame);
    if (!unwritten.empty())
        throw CannotWrite(unwritten);
    return run.legsDone == legs;
}

} // namespace gx::walkthrough
