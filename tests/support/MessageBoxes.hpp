#pragma once

// What the game would show in message boxes (Windows; see tellPlayer), for tests: every test
// binary's main points ZORVANE_MESSAGE_BOX_LOG at a file of its own, so that no box waits for a
// click under a test, and a test can read what would have been shown.

#include <cstdlib>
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

/// The file this test process's message boxes go to, in the temporary folder.
inline std::filesystem::path messageBoxLog() {
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = static_cast<int>(::getpid());
#endif
    return std::filesystem::temp_directory_path() /
           ("zorvane-message-boxes-" + std::to_string(process) + ".log");
}

/// Points the game's message boxes at messageBoxLog() for the rest of the process; called once
/// by the tests' main.
inline void keepMessageBoxesInTheLog() {
#ifdef _WIN32
    _wputenv_s(L"ZORVANE_MESSAGE_BOX_LOG", messageBoxLog().wstring().c_str());
#endif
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
