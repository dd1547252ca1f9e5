#include "app/ResourceManager.hpp"

#include "app/Platform.hpp"

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <SFML/System/Err.hpp>

#include <filesystem>

namespace gx {

const std::string ResourceManager::TextureFolder = "../Assets/Textures/";
const std::string ResourceManager::FontFolder = "../Assets/Fonts/";
const std::string ResourceManager::SoundFolder = "../Assets/Sounds/";
const std::string ResourceManager::InstalledTextureFolder =
    "../../../share/games/kplx-zorvane/Assets/Textures/";

ResourceManager::ResourceManager() : textureFolders(defaultTextureFolders()) {}

ResourceManager::~ResourceManager() = default;

std::vector<std::string> ResourceManager::defaultTextureFolders() {
    std::vector<std::string> folders{TextureFolder};
    const std::filesystem::path executable = executableFolder();
#ifdef _WIN32
    // The zip and the installer both keep Assets\ beside bin\: Windows has no installation tree
    // of the Linux kind, and a player told where textures were looked for should not read of one.
    const std::string besides[] = {TextureFolder};
#else
    const std::string besides[] = {TextureFolder, InstalledTextureFolder};
#endif
    if (!executable.empty())
        for (const std::string& beside : besides)
            folders.push_back((executable / beside).lexically_normal().string());
    return folders;
}

void ResourceManager::setTextureFolders(std::vector<std::string> folders) {
    textureFolders = std::move(folders);
}

std::string ResourceManager::textureFolder() {
    if (textureFolders.empty())
        return TextureFolder;
    // Asked for each file, as the working directory's folder always was. A folder that exists is
    // used even when a file in it is broken or missing: that file gives an empty texture.
    for (const std::string& folder : textureFolders) {
        std::error_code error;
        if (std::filesystem::is_directory(pathFromUtf8(folder), error))
            return folder;
    }
    if (!reportedNoFolder) {
        reportedNoFolder = true;
        std::error_code error;
        const std::string here = std::filesystem::current_path(error).string();
        std::string tried =
            "\"" + textureFolders.front() + "\" (from the working directory \"" + here + "\")";
        for (std::size_t i = 1; i < textureFolders.size(); ++i)
            tried += (i + 1 < textureFolders.size() ? ", \"" : " or \"") + textureFolders[i] + "\"";
        tellPlayer("KPLX Zorvane plays without textures: no folder " + tried);
    }
    return textureFolders.front();
}

sf::Texture* ResourceManager::getTexture(std::string name) {
    auto cached = textures.find(name);
    if (cached != textures.end())
        return cached->second.get();

    auto texture = std::make_unique<sf::Texture>();
    ++textureLoads;
    // A failed load is cached too: the game goes on drawing without the image, and the file
    // is not tried again every time an object asks for it.
#ifdef _WIN32
    // SFML 2 opens the file by a narrow name, which Windows reads in the ANSI code page: a
    // folder with a letter outside it would not open. The bytes are read by the wide name.
    const std::string file = textureFolder() + name;
    if (const auto bytes = readWholeFile(pathFromUtf8(file)))
        static_cast<void>(texture->loadFromMemory(bytes->data(), bytes->size()));
    else
        sf::err() << "Failed to load image \"" << file << "\". Reason: Unable to open file\n";
#else
    static_cast<void>(texture->loadFromFile(textureFolder() + name));
#endif
    sf::Texture* result = texture.get();
    textures.emplace(std::move(name), std::move(texture));
    return result;
}

} // namespace gx
