#pragma once

// What the tests' own time limits are multiplied by: ZORVANE_TEST_TIME_FACTOR, a whole number (1
// when unset), which CTest hands every test and the arm64 step sets, since under emulation every
// program runs many times slower.

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace gx::test {

inline int timeFactor() {
    const char* text = std::getenv("ZORVANE_TEST_TIME_FACTOR");
    if (!text || !*text)
        return 1;
    const std::string value = text;
    if (value.size() > 4 || value[0] == '0' ||
        value.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("ZORVANE_TEST_TIME_FACTOR is '" + value +
                                 "', not a whole number from 1 to 9999");
    return std::stoi(value);
}

/// `seconds` times the factor.
inline int scaledSeconds(int seconds) {
    return seconds * timeFactor();
}

} // namespace gx::test
