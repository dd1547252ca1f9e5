#pragma once

// What the game would show in message boxes (Windows; see tellPlayer), for tests: the Windows
// test builds link support/MessageBoxLog.cpp in place of the game's box, which appends each
// line to a file of this process, so that no box waits for a click under a test, and a test can
// read what would have been shown.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace gx::test {

/// The file this process's message boxes go to, in the temporary folder (the Windows end-to-end
/// test finds a game's there by this name).
inline std::filesystem::path messageBoxLog() {
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = static_cast<int>(::getpid());
#endif
    return std::filesystem::temp_directory_path() /
           ("zorvane-message-boxes-" + std::to_string(process) + ".log");
}

/// The boxes' lines so far (empty where there are no message boxes), and empties the log.
inline std::string takeMessageBoxes() {
    std::ostringstream lines;
    {
        std::ifstream in(messageBoxLog(), std::ios::binary);
        lines << in.rdbuf();
    }
    std::error_code error;
    std::filesystem::remove(messageBoxLog(), error);
    return lines.str();
}

} // namespace gx::test
