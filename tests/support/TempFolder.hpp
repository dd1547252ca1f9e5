#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gx::test {

/// Makes a new, empty folder in the system's temporary folder, named `stem` and a random
/// number, and returns its path. It is the caller's to remove. create_directory refuses a name
/// that exists, so two runs at once never share a folder.
inline std::filesystem::path makeTempFolder(const std::string& stem) {
    namespace fs = std::filesystem;
    std::random_device entropy;
    std::mt19937_64 random(entropy());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / (stem + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(folder, error))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

} // namespace gx::test
