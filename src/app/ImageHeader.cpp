#include "app/ImageHeader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gx {

namespace {

/// The first bytes of the file, as many as there are up to N.
template <std::size_t N> struct Head {
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;

    explicit Head(const ReadAt& read, std::uint64_t offset = 0)
        : length(read(offset, bytes.data(), N)) {}

    bool has(std::size_t count) const { return length >= count; }
    bool startsWith(const char* magic, std::size_t offset = 0) const {
        const std::size_t size = std::strlen(magic);
        return has(offset + size) && std::memcmp(bytes.data() + offset, magic, size) == 0;
    }
    std::uint32_t be16(std::size_t at) const { return (bytes[at] << 8) | bytes[at + 1]; }
    std::uint32_t le16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t be32(std::size_t at) const { return (be16(at) << 16) | be16(at + 2); }
    std::uint32_t le32(std::size_t at) const { return le16(at) | (le16(at + 2) << 16); }
};

std::optional<ImageSize> png(const ReadAt& read) {
    // Apple's variant puts a CgBI chunk before the IHDR, which must come next.
    std::uint64_t at = 8;
    for (int chunk = 0; chunk < 2; ++chunk) {
        const Head<16> head(read, at);
        if (!head.has(16))
            return std::nullopt;
        if (head.startsWith("IHDR", 4))
            return ImageSize{head.be32(8), head.be32(12)};
        if (!head.startsWith("CgBI", 4))
            return std::nullopt;
        at += 12 + std::uint64_t{head.be32(0)};
    }
    return std::nullopt;
}

std::optional<ImageSize> jpeg(const ReadAt& read) {
    // Segments from the start-of-image marker on, up to the frame header (SOF0 to SOF2, the
    // kinds the loader decodes); every other segment says how long it is.
    std::uint64_t at = 2;
    for (int segment = 0; segment < 4096; ++segment) {
        const Head<9> head(read, at);
        if (!head.has(2) || head.bytes[0] != 0xFF)
            return std::nullopt;
        const unsigned marker = head.bytes[1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || !head.has(4)) // the image ends or its data begins
            return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xC2)
            return head.has(9) ? std::optional(ImageSize{head.be16(7), head.be16(5)})
                               : std::nullopt;
        at += 2 + std::uint64_t{head.be16(2)};
    }
    return std::nullopt;
}

/// An unsigned decimal after optional white space and # comments, as the loader reads PNM.
std::optional<std::uint64_t> pnmNumber(const std::string& text, std::size_t& at) {
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at >= text.size() || text[at] != '#')
            break;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits)
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[at] - '0'),
                                        std::uint64_t{1} << 40);
    return digits ? std::optional(value) : std::nullopt;
}

std::optional<ImageSize> pnm(const ReadAt& read) {
    const Head<1024> head(read);
    const std::string text(head.bytes.begin() + 2, head.bytes.begin() + head.length);
    std::size_t at = 0;
    const auto width = pnmNumber(text, at);
    const auto height = width ? pnmNumber(text, at) : std::nullopt;
    if (!height)
        return std::nullopt;
    return ImageSize{*width, *height};
}

std::optional<ImageSize> hdr(const ReadAt& read) {
    // Header lines up to an empty one, then the resolution line: "-Y height +X width".
    const Head<8192> head(read);
    const std::string text(head.bytes.begin(), head.bytes.begin() + head.length);
    const std::size_t end = text.find("\n\n");
    if (end == std::string::npos)
        return std::nullopt;
    const char* line = text.c_str() + end + 2;
    if (std::strncmp(line, "-Y ", 3) != 0)
        return std::nullopt;
    char* rest = nullptr;
    const unsigned long long height = std::strtoull(line + 3, &rest, 10);
    if (rest == line + 3 || std::strncmp(rest, " +X ", 4) != 0)
        return std::nullopt;
    const char* widthText = rest + 4;
    const unsigned long long width = std::strtoull(widthText, &rest, 10);
    if (rest == widthText)
        return std::nullopt;
    return ImageSize{width, height};
}

} // namespace

std::optional<ImageSize> declaredImageSize(const ReadAt& read) {
    // In the order the loader tries the formats; TGA, which has no signature, comes last.
    const Head<96> head(read);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return png(read);
    if (head.startsWith("BM")) {
        if (!head.has(26))
            return std::nullopt;
        if (head.le32(14) == 12)
            return ImageSize{head.le16(18), head.le16(20)};
        // The height is negative for rows stored top down.
        const auto height = static_cast<std::int32_t>(head.le32(22));
        return ImageSize{head.le32(18),
                         static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)))};
    }
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return head.has(10) ? std::optional(ImageSize{head.le16(6), head.le16(8)}) : std::nullopt;
    if (head.startsWith("8BPS"))
        return head.has(22) ? std::optional(ImageSize{head.be32(18), head.be32(14)}) : std::nullopt;
    if (head.startsWith("\x53\x80\xF6\x34") && head.startsWith("PICT", 88))
        return head.has(96) ? std::optional(ImageSize{head.be16(92), head.be16(94)}) : std::nullopt;
    if (head.has(2) && head.bytes[0] == 0xFF && head.bytes[1] == 0xD8)
        return jpeg(read);
    if (head.startsWith("P5") || head.startsWith("P6"))
        return pnm(read);
    if (head.startsWith("#?RADIANCE\n") || head.startsWith("#?RGBE\n"))
        return hdr(read);
    // TGA: a colour map present or not, and an image type that goes with it.
    if (head.has(18)) {
        const unsigned mapType = head.bytes[1], imageType = head.bytes[2];
        const bool mapped = mapType == 1 && (imageType == 1 || imageType == 9);
        const bool unmapped = mapType == 0 && (imageType == 2 || imageType == 3 ||
                                               imageType == 10 || imageType == 11);
        if (mapped || unmapped)
            return ImageSize{head.le16(12), head.le16(14)};
    }
    return std::nullopt;
}

} // namespace gx
