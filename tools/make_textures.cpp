// Draws the game's four textures and writes them as PNG files into the folder given on the
// command line (the game reads them from Assets/Textures/). With --icons it draws the desktop
// icon instead, the ball as the game draws it, at every size the Linux menu entry installs and
// the Windows icon holds (scripts/build-windows.sh packs those into the .exe's icon):
//   zorvane-make-textures ../Assets/Textures
//   zorvane-make-textures --icons ../dist/icons
//
// Every picture is built from signed-distance shapes (negative inside, in pixels) and painted
// with 4 x 4 samples per pixel, so edges are smooth at these small sizes. The key and the door
// parts are drawn in white and greys: the game multiplies them by the key or door colour. The
// exit flag keeps its own colours.
//
// Sizes are fixed by the sprite origins in the game: 30 x 45 for Key.png and Finish.png (a
// 1 m x 1.5 m box), 44 x 60 for Door_Frame.png and Door_Slider.png (2 m tall like the slab).

#include "app/SfmlCompat.hpp"
#include "cli/CommandLine.hpp"
#include "cli/Status.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Vec = sf::Vector2f;
using Shape = std::function<float(Vec)>;
using Paint = std::function<sf::Color(Vec)>;

constexpr float Tau = 6.2831853f;

float length(Vec v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Shapes, in pixel coordinates with y down; (0, 0) is the top-left corner of the image.

Shape circle(Vec centre, float radius) {
    return [=](Vec p) { return length(p - centre) - radius; };
}

Shape box(float left, float top, float right, float bottom, float cornerRadius = 0.0f) {
    const Vec centre((left + right) / 2, (top + bottom) / 2);
    const Vec half((right - left) / 2 - cornerRadius, (bottom - top) / 2 - cornerRadius);
    return [=](Vec p) {
        const Vec q(std::abs(p.x - centre.x) - half.x, std::abs(p.y - centre.y) - half.y);
        const Vec outside(std::max(q.x, 0.0f), std::max(q.y, 0.0f));
        return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - cornerRadius;
    };
}

Shape unite(Shape a, Shape b) {
    return [=](Vec p) { return std::min(a(p), b(p)); };
}

Shape subtract(Shape from, Shape cut) {
    return [=](Vec p) { return std::max(from(p), -cut(p)); };
}

// The same shape shrunk by a border of that width: painting it over the full shape in a
// lighter colour leaves an outline.
Shape inset(Shape shape, float width) {
    return [=](Vec p) { return shape(p) + width; };
}

Paint solid(sf::Color color) {
    return [=](Vec) { return color; };
}

sf::Color grey(float level, std::uint8_t alpha = 255) {
    const auto byte = static_cast<std::uint8_t>(std::clamp(level, 0.0f, 255.0f) + 0.5f);
    return sf::Color(byte, byte, byte, alpha);
}

sf::Color scaled(sf::Color color, float factor) {
    auto channel = [factor](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(c * factor, 0.0f, 255.0f) + 0.5f);
    };
    return sf::Color(channel(color.r), channel(color.g), channel(color.b), color.a);
}

class Canvas {
public:
    Canvas(unsigned width, unsigned height) {
        gx::compat::resize(image, {width, height}, sf::Color::Transparent);
    }

    // Paints the shape over what is already there, each pixel weighted by how much of it the
    // shape covers.
    void paint(const Shape& shape, const Paint& paint) {
        constexpr int Samples = 4;
        const sf::Vector2u size = image.getSize();
        for (unsigned y = 0; y < size.y; ++y) {
            for (unsigned x = 0; x < size.x; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int sy = 0; sy < Samples; ++sy) {
                    for (int sx = 0; sx < Samples; ++sx) {
                        const Vec p(x + (sx + 0.5f) / Samples, y + (sy + 0.5f) / Samples);
                        if (shape(p) > 0.0f)
                            continue;
                        const sf::Color c = paint(p);
                        const float alpha = c.a / 255.0f;
                        r += c.r * alpha;
                        g += c.g * alpha;
                        b += c.b * alpha;
                        a += alpha;
                    }
                }
                if (a > 0.0f)
                    blend(x, y, r / a, g / a, b / a, a / (Samples * Samples));
            }
        }
    }

    // The shape with an outline of that width and colour around the fill.
    void paintOutlined(const Shape& shape, float width, sf::Color outline, const Paint& fill) {
        paint(shape, solid(outline));
        paint(inset(shape, width), fill);
    }

    bool save(const std::string& path) const { return image.saveToFile(path); }

private:
    void blend(unsigned x, unsigned y, float r, float g, float b, float alpha) {
        const sf::Color under = gx::compat::pixelAt(image, {x, y});
        const float underAlpha = under.a / 255.0f * (1.0f - alpha);
        const float outAlpha = alpha + underAlpha;
        auto mix = [&](float top, std::uint8_t bottom) {
            return static_cast<std::uint8_t>((top * alpha + bottom * underAlpha) / outAlpha + 0.5f);
        };
        gx::compat::setPixel(image, {x, y},
                             sf::Color(mix(r, under.r), mix(g, under.g), mix(b, under.b),
                                       static_cast<std::uint8_t>(outAlpha * 255.0f + 0.5f)));
    }

    sf::Image image;
};

// Light from the top left: a little brighter there, a little darker towards the bottom right.
Paint lit(float level, Vec from, Vec to, float spread) {
    return [=](Vec p) {
        const Vec axis = to - from;
        const float t = ((p.x - from.x) * axis.x + (p.y - from.y) * axis.y) /
                        (axis.x * axis.x + axis.y * axis.y);
        return grey(level + spread * (0.5f - std::clamp(t, 0.0f, 1.0f)));
    };
}

// A key standing upright: ring at the top, shaft down the middle, the bit on the right.
Canvas drawKey() {
    Canvas canvas(30, 45);
    const Vec ringCentre(15.0f, 11.0f);
    Shape key = circle(ringCentre, 9.5f);
    key = unite(key, box(10.0f, 19.0f, 20.0f, 23.0f, 1.0f));    // collar under the ring
    key = unite(key, box(12.5f, 19.0f, 17.5f, 43.5f, 1.5f));    // shaft
    key = unite(key, box(16.0f, 30.0f, 24.5f, 34.5f, 1.0f));    // upper tooth
    key = unite(key, box(16.0f, 37.0f, 22.5f, 42.0f, 1.0f));    // lower tooth
    key = subtract(key, box(21.0f, 34.0f, 25.0f, 37.5f, 0.8f)); // gap between the teeth
    key = subtract(key, circle(ringCentre, 4.0f));
    canvas.paintOutlined(key, 1.3f, grey(120), lit(218, {6, 2}, {24, 44}, 44));

    // A bright arc on the ring and a line down the shaft make it read as polished metal.
    const Shape gleam =
        subtract(subtract(circle(ringCentre, 7.8f), circle(ringCentre, 5.7f)),
                 unite(box(13.0f, 0.0f, 30.0f, 30.0f), box(0.0f, 13.0f, 30.0f, 30.0f)));
    canvas.paint(gleam, solid(grey(255)));
    canvas.paint(box(13.8f, 24.0f, 14.8f, 41.0f, 0.5f), solid(grey(255)));
    canvas.paint(box(16.3f, 24.0f, 16.9f, 41.0f, 0.3f), solid(grey(185)));
    return canvas;
}

// A chequered flag waving on a pole: the sign that ends the level, in its own colours.
Canvas drawFinish() {
    Canvas canvas(30, 45);
    const float flagLeft = 5.5f, flagRight = 28.5f, flagTop = 5.0f, flagBottom = 21.5f;
    const int columns = 6, rows = 4;
    auto wave = [=](float x) {
        return 1.6f * std::sin((x - flagLeft) / (flagRight - flagLeft) * Tau * 0.85f);
    };
    auto slope = [=](float x) {
        return std::cos((x - flagLeft) / (flagRight - flagLeft) * Tau * 0.85f);
    };

    const Shape flat = box(flagLeft, flagTop, flagRight, flagBottom);
    const Shape flag = [=](Vec p) { return flat({p.x, p.y - wave(p.x)}); };
    const Paint checks = [=](Vec p) {
        const int column = static_cast<int>((p.x - flagLeft) / (flagRight - flagLeft) * columns);
        const int row =
            static_cast<int>((p.y - wave(p.x) - flagTop) / (flagBottom - flagTop) * rows);
        const sf::Color cell = (column + row) % 2 == 0 ? grey(248) : grey(22);
        // Folds facing the light are brighter.
        return scaled(cell, 1.0f - 0.14f * slope(p.x));
    };
    canvas.paintOutlined(flag, 1.0f, grey(175), checks);

    const Shape pole = box(3.0f, 4.0f, 5.8f, 42.5f, 0.6f);
    canvas.paintOutlined(pole, 0.8f, grey(95), [](Vec p) {
        return grey(p.x < 4.2f ? 235.0f : 185.0f); // rounded: lit on the left
    });
    canvas.paintOutlined(circle({4.4f, 3.2f}, 2.7f), 0.8f, sf::Color(150, 105, 20), [](Vec p) {
        return length(p - Vec(3.6f, 2.4f)) < 1.2f ? sf::Color(255, 245, 180)
                                                  : sf::Color(240, 185, 30);
    });
    canvas.paintOutlined(box(0.5f, 41.0f, 10.0f, 44.8f, 1.2f), 0.8f, grey(60),
                         lit(150, {0, 41}, {10, 45}, 50));
    return canvas;
}

// The fixed part of a door: two posts under a lintel and over a sill, open in the middle where
// the slider runs. It stays drawn when the door is open.
Canvas drawDoorFrame() {
    Canvas canvas(44, 60);
    const Paint metal = lit(215, {5, 0}, {39, 60}, 40);
    canvas.paintOutlined(box(9.0f, 3.0f, 13.5f, 57.0f, 0.5f), 1.0f, grey(110), metal);
    canvas.paintOutlined(box(30.5f, 3.0f, 35.0f, 57.0f, 0.5f), 1.0f, grey(110), metal);
    // The runners: the slider's grooves on the inner side of each post.
    canvas.paint(box(12.0f, 5.0f, 12.8f, 55.0f), solid(grey(140)));
    canvas.paint(box(31.2f, 5.0f, 32.0f, 55.0f), solid(grey(140)));
    canvas.paint(box(9.9f, 5.0f, 10.9f, 55.0f), solid(grey(250)));
    canvas.paint(box(32.3f, 5.0f, 33.3f, 55.0f), solid(grey(250)));

    for (float top : {0.5f, 55.5f}) {
        canvas.paintOutlined(box(5.0f, top, 39.0f, top + 4.0f, 1.0f), 1.0f, grey(105), metal);
        for (float x : {8.0f, 36.0f})
            canvas.paintOutlined(circle({x, top + 2.0f}, 1.3f), 0.5f, grey(120), solid(grey(175)));
    }
    return canvas;
}

// The panel that fills the frame while the door is shut: slats and a keyhole plate.
Canvas drawDoorSlider() {
    Canvas canvas(44, 60);
    const float left = 13.0f, right = 31.0f, top = 4.0f, bottom = 56.0f;
    const float slat = 5.2f;
    const Paint slats = [=](Vec p) {
        const float within = std::fmod(p.y - top, slat);
        if (within < 1.0f)
            return grey(250); // the lit upper edge of a slat
        if (within > slat - 1.0f)
            return grey(160); // its shadowed lower edge
        return grey(218.0f - 12.0f * (p.x - left) / (right - left));
    };
    canvas.paintOutlined(box(left, top, right, bottom), 1.0f, grey(115), slats);

    // A lock plate in the middle: the door opens for a key of its own colour.
    canvas.paintOutlined(box(16.5f, 21.0f, 27.5f, 37.0f, 1.5f), 1.0f, grey(120),
                         lit(245, {16, 21}, {28, 37}, 20));
    const Shape keyhole = unite(circle({22.0f, 27.0f}, 2.3f), [](Vec p) {
        // The slot narrows upwards, from 3.6 px wide at the bottom to 1.6 px under the hole.
        const float t = std::clamp((p.y - 27.0f) / 6.5f, 0.0f, 1.0f);
        const float halfWidth = 0.8f + 1.0f * t;
        return std::max(std::abs(p.x - 22.0f) - halfWidth, std::max(27.0f - p.y, p.y - 33.5f));
    });
    canvas.paint(keyhole, solid(grey(60)));

    // Handle to slide it by.
    canvas.paintOutlined(box(18.0f, 44.0f, 26.0f, 47.5f, 1.5f), 0.8f, grey(95),
                         lit(200, {18, 44}, {26, 48}, 60));
    return canvas;
}

// The player's ball as src/objects/Player.cpp draws it: a pure red disc with a pure blue radius
// line from the centre to the rim, here pointing right as at the start of a level. The line is
// 0.02 of the diameter thick, as in the game, but never under one pixel, so the small sizes
// still show it.
Canvas drawIcon(unsigned size) {
    Canvas canvas(size, size);
    const float half = size / 2.0f;
    const float radius = size * 15.0f / 32.0f; // a thin margin, as menu icons have
    const float thickness = std::max(2.0f * radius * 0.02f, 1.0f);
    canvas.paint(circle({half, half}, radius), solid(sf::Color::Red));
    canvas.paint(box(half, half - thickness / 2, half + radius, half + thickness / 2),
                 solid(sf::Color::Blue));
    return canvas;
}

// 20, 40 and 96 are Windows' only: its 16- and 32-pixel icons at 125 % scaling, and 32 at 300 %.
constexpr unsigned IconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

int writeIcons(const std::string& folder) {
    int failures = 0;
    for (unsigned size : IconSizes) {
        const std::string path = folder + "kplx-zorvane-" + std::to_string(size) + ".png";
        if (!drawIcon(size).save(path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? gx::cli::Success : gx::cli::CannotWrite;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    bool icons = false;
    gx::cli::CommandLine line("zorvane-make-textures",
                              "usage: zorvane-make-textures [--icons] FOLDER\n"
                              "Draws the game's four textures as PNG files into FOLDER; with\n"
                              "--icons, the desktop icon at every size the menus use.\n");
    line.flag("icons", icons).positional("FOLDER", folder);
    if (const auto status = line.parse(argc, argv))
        return *status;
    folder += "/";
    if (icons)
        return writeIcons(folder);
    struct Texture {
        const char* name;
        Canvas (*draw)();
    };
    const Texture textures[] = {
        {"Key.png", drawKey},
        {"Finish.png", drawFinish},
        {"Door_Frame.png", drawDoorFrame},
        {"Door_Slider.png", drawDoorSlider},
    };
    int failures = 0;
    for (const Texture& texture : textures) {
        if (!texture.draw().save(folder + texture.name)) {
            std::fprintf(stderr, "could not write %s%s\n", folder.c_str(), texture.name);
            ++failures;
        }
    }
    return failures == 0 ? gx::cli::Success : gx::cli::CannotWrite;
}
