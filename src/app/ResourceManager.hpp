#pragma once

#include <SFML/System/NonCopyable.hpp>

#include <memory>
#include <string>
#include <unordered_map>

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
class ResourceManager : sf::NonCopyable {
public:
    static const std::string TextureFolder; ///< "../Assets/Textures/"
    static const std::string FontFolder;    ///< "../Assets/Fonts/" (TrueType files)
    static const std::string SoundFolder;   ///< "../Assets/Sounds/"

    ResourceManager();
    ~ResourceManager();

    /// The texture of that file name (for example "Key.png"), read from the texture folder the
    /// first time it is asked for. A file that cannot be read gives an empty 0 x 0 texture,
    /// which is cached like any other; SFML reports the failure on its error stream.
    /// The pointer stays valid until the ResourceManager is destroyed.
    sf::Texture* getTexture(std::string name);

    /// How many files this manager has tried to read, for checks of the cache.
    int getTextureLoadCount() const { return textureLoads; }

private:
    // Declaration order is the reverse of destruction order: sound buffers go first.
    std::unordered_map<std::string, std::unique_ptr<sf::Font>> fonts;
    std::unordered_map<std::string, std::unique_ptr<sf::Texture>> textures;
    std::unordered_map<std::string, std::unique_ptr<sf::SoundBuffer>> soundBuffers;
    int textureLoads = 0;
};

} // namespace gx
