#include "app/ResourceManager.hpp"

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>

namespace gx {

const std::string ResourceManager::TextureFolder = "../Assets/Textures/";
const std::string ResourceManager::FontFolder = "../Assets/Fonts/";
const std::string ResourceManager::SoundFolder = "../Assets/Sounds/";

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() = default;

sf::Texture* ResourceManager::getTexture(std::string name) {
    auto cached = textures.find(name);
    if (cached != textures.end())
        return cached->second.get();

    auto texture = std::make_unique<sf::Texture>();
    ++textureLoads;
    // A failed load is cached too: the game goes on drawing without the image, and the file
    // is not tried again every time an object asks for it.
    texture->loadFromFile(TextureFolder + name, sf::IntRect(0, 0, 0, 0));
    sf::Texture* result = texture.get();
    textures.emplace(std::move(name), std::move(texture));
    return result;
}

} // namespace gx
