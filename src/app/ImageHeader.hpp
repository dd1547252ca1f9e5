#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace gx {

struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

/// Reads up to `count` bytes of a file from `offset` on into `into`; returns how many it read
/// (fewer at the end of the file).
using ReadAt =
    std::function<std::size_t(std::uint64_t offset, unsigned char* into, std::size_t count)>;

/// The size in pixels that an image file's header declares, read without decoding it, for every
/// format SFML's image loader (stb_image) takes: PNG, JPEG, BMP, GIF, PSD, PIC, PNM, HDR and TGA.
/// Nothing when the bytes are none of these, or the header is cut short: SFML then fails on
/// them by itself, before it allocates any pixels.
std::optional<ImageSize> declaredImageSize(const ReadAt& read);

} // namespace gx
