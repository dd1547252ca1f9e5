/*
 * Rewrites a text byte by byte as printable ASCII. The limit counts input bytes, so the result can
 * be four times as long, plus the dots.
 */
#include "cli/Quote.hpp"

namespace gx::cli {

std::string printable(std::string_view text, std::size_t limit) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = text.size() < limit ? text.size() : limit;
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, so byte 0xe9 gives the digit indices 14 and 9, not a negative one.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += Digits[byte >> 4];
            out += Digits[byte & 0xf];
        }
    }
    if (shown < text.size())
        out += "...";
    return out;
}

} // namespace gx::cli
