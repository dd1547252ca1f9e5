#pragma once

#include "app/ResourceManager.hpp"

#include <cstdlib>
#include <string>

namespace gx::test {

/// The folder of the game's textures that the tests read: the one CTest names in
/// ZORVANE_TEST_TEXTURES (the source tree's, wherever the build folder is), or else the game's
/// own ../Assets/Textures/ from the working directory.
inline std::string textureFolder() {
    const char* given = std::getenv("ZORVANE_TEST_TEXTURES");
    return given && *given ? std::string(given) : ResourceManager::TextureFolder;
}

} // namespace gx::test
