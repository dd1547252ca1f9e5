#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sf {
class Font;
class SoundBuffer;
class Texture;
} // namespace sf

namespace gx {

/// Loads media from the asset folders on first request and keeps them for the life of the
/// Game, so every object that needs an image shares one texture.
///
/// Folders are relative to the working directory: the game runs from build/, beside Assets/.
/// Started from elsewhere, it finds its textures beside its own executable: in Assets/ of its
/// build folder's parent, or where its installation puts them.
class ResourceManager {
public:
    static const std::string TextureFolder; ///< "../Assets/Textures/"
    /// The texture folder of an installed game, from the folder its executable lies in.
    static const std::string InstalledTextureFolder; ///< "../../../share/games/kplx-zorvane/..."
    static const std::string FontFolder;             ///< "../Assets/Fonts/" (TrueType files)
    static const std::string SoundFolder;            ///< "../Assets/Sounds/"

    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    /// The texture of that file name (for example "Key.png"), read from the texture folder the
    /// first time it is asked for. A file that cannot be read gives an empty 0 x 0 texture,
    /// which is cached like any other; SFML reports the failure on its error stream. So does one
    /// that is not a regular file (a FIFO, a device), or whose header declares more than 4096
    /// pixels on a side: such a file is refused before SFML reads it, with SFML's notice.
    /// The pointer stays valid until the ResourceManager is destroyed.
    sf::Texture* getTexture(std::string name);

    /// How many files this manager has tried to read, for checks of the cache.
    int getTextureLoadCount() const { return textureLoads; }

    /// Where textures are looked for, in order: TextureFolder, then the build folder's and the
    /// installation's texture folders found from the executable's location (on Windows only the
    /// first of these, which is also where the zip and the installer put them).
    static std::vector<std::string> defaultTextureFolders();
    /// Makes later loads look in these folders instead (each ending in a separator). Each load
    /// reads from the first of them that exists; when none does, from the first, and the first
    /// such load says so on the error stream in one line naming them all.
    void setTextureFolders(std::vector<std::string> folders);

private:
    /// The folder the next texture is read from.
    std::string textureFolder();

    // Declaration order is the reverse of destruction order: sound buffers go first.
    std::unordered_map<std::string, std::unique_ptr<sf::Font>> fonts;
    std::unordered_map<std::string, std::unique_ptr<sf::Texture>> textures;
    std::unordered_map<std::string, std::unique_ptr<sf::SoundBuffer>> soundBuffers;
    int textureLoads = 0;
    std::vector<std::string> textureFolders;
    bool reportedNoFolder = false;
};

} // namespace gx
