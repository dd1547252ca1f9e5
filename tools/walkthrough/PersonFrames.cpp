#include "PersonFrames.hpp"

#include "Walkthrough.hpp"

#include "app/SfmlCompat.hpp"
#include "levels/LevelRegistry.hpp"
#include "physics/Units.hpp"
#include "scene/Scene.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/CircleShape.hpp>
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

/// The leg's start and goal, drawn over the level: where the ball was when the leg before
/// reached its goal, a white ring; the box its centre must reach, yellow as on the maps.
const sf::Color StartColour(255, 255, 255);
const sf::Color GoalColour(255, 255, 0);
constexpr float MarkLine = 3.0f;    // level pixels
constexpr float StartRadius = 0.9f; // metres

/// The exit's goal has no box of its own: the flag's surroundings stand for it.
Box goalBox(int level, const Goal& goal) {
    if (!goal.exit)
        return goal.region;
    const LevelPoint flag = levelContent(level).exit;
    return {flag.x - 1.5f, flag.y - 1.5f, flag.x + 1.5f, flag.y + 1.5f};
}

void drawMarks(sf::RenderTarget& target, const Game& game, b2Vec2 start, const Box& goal) {
    const auto* scene = game.getScene();
    if (!scene || scene->getKind() != SceneKind::Level)
        return;
    const float height =
        static_cast<float>(static_cast<const SceneLevel*>(scene)->getLevelSize().y);
    const sf::Vector2f corner = toPixels({goal.x0, goal.y1}, height);
    sf::RectangleShape box(toPixels({goal.x1, goal.y0}, height) - corner);
    box.setPosition(corner);
    box.setFillColor(sf::Color::Transparent);
    box.setOutlineColor(GoalColour);
    box.setOutlineThickness(MarkLine);
    target.draw(box);
    const float r = StartRadius * PixelsPerMetre;
    sf::CircleShape ring(r, 32);
    ring.setOrigin({r, r});
    ring.setPosition(toPixels(start, height));
    ring.setFillColor(sf::Color::Transparent);
    ring.setOutlineColor(StartColour);
    ring.setOutlineThickness(MarkLine);
    target.draw(ring);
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

/// One picture: the level as the window shows it, the leg's start and goal, and the three keys
/// along the bottom, lit while held.
void drawPicture(sf::RenderTexture& picture, const Game& game, b2Vec2 legStart, const Box& goal,
                 HeldKeys held) {
    picture.setView(game.getWindow().getView());
    picture.clear(sf::Color::Black);
    picture.draw(*game.getScene());
    drawMarks(picture, game, legStart, goal);
    const sf::Vector2f size(picture.getSize());
    picture.setView(sf::View(sf::FloatRect({0.0f, 0.0f}, size)));
    const float side = size.x / 16.0f;
    const float y = size.y - side * 1.3f;
    drawKey(picture, {side * 0.5f, y}, side, glyphA, held.left);
    drawKey(picture, {side * 1.8f, y}, side, glyphW, held.jump);
    drawKey(picture, {side * 3.1f, y}, side, glyphD, held.right);
    picture.display();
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
    std::string unwritten;
    int currentLeg = -1, legFirst = 0, count = 0, lastFrame = 0, lastJump = -100;
    HeldKeys shown;
    // Where the ball was after the frame before, and so when the leg before reached its goal.
    b2Vec2 legStart{0.0f, 0.0f}, lastBall{0.0f, 0.0f};
    float lastSpeed = 0.0f;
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
                legStart = lastBall;
                if (const auto first = readBall(game); first && currentLeg < 0) {
                    legStart = first->position;
                    lastSpeed = first->velocity.Length();
                }
                legDone(frame - 1);
                // How still the ball is when the leg starts: a person can wait only for one at
                // rest.
                char start[96];
                std::snprintf(start, sizeof start,
                              "level %d leg %d starts at (%.1f, %.1f) m, %.2f m/s\n", route.level,
                              leg + 1, legStart.x, legStart.y, lastSpeed);
                out << start;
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
            if (const auto ball = readBall(game)) {
                lastBall = ball->position;
                lastSpeed = ball->velocity.Length();
            }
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
            drawPicture(picture, game, legStart,
                        goalBox(route.level, route.legs[static_cast<std::size_t>(leg)].goal), held);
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
