#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gx::cli {

/// The most characters of someone's text that a message quotes; longer text is cut there and
/// marked with "...".
inline constexpr std::size_t QuoteLimit = 80;

/// Text from a file or an argument made safe to put in a one-line message for a terminal: at
/// most `limit` bytes of it, each byte that is not printable ASCII (control characters, NUL, a
/// byte order mark, other bytes of UTF-8 or binary) written as \xNN, and a backslash as \\.
std::string printable(std::string_view text, std::size_t limit = QuoteLimit);

} // namespace gx::cli
