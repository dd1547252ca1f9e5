#pragma once

// Whole messages over the pipes between a tool and its worker processes (POSIX only).

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace gx::autoplay {

/// Writes all `size` bytes, however many write calls that takes; false when the pipe fails or
/// closes first.
inline bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Reads exactly `size` bytes; false when the pipe fails or closes first.
inline bool readAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace gx::autoplay
