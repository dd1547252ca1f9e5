#pragma once

// Where the tests' own files (the committed replays) lie, found the same way wherever the tree
// was built or has been moved to since.

#include "app/Platform.hpp"

#include <filesystem>
#include <system_error>

namespace gx::test {

/// The tests/ folder of the tree the running test binary belongs to: beside its build folder
/// (the binary's folder) when that lies in the tree, as build/, build-asan/ and build-windows/
/// do, so that a tree moved after its build still finds its own replays; otherwise the one
/// CMake names (not __FILE__'s: Debian's builds map the source folder in __FILE__ to ".").
inline std::filesystem::path testsFolder() {
    const std::filesystem::path besideBuild = executableFolder().parent_path() / "tests";
    std::error_code error;
    if (std::filesystem::is_directory(besideBuild / "replays", error))
        return besideBuild;
    return ZORVANE_TESTS_DIR;
}

} // namespace gx::test
