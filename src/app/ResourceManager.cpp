#include "app/ResourceManager.hpp"

#include "app/ImageHeader.hpp"
#include "app/Platform.hpp"

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

namespace {

// The game's own textures are at most 44 x 60 pixels, drawn at their pixel size in an 800 x 600
// window: nothing near 4096 on a side could ever show whole. Decoding is what costs: SFML holds
// 4 bytes a pixel, 64 MiB at 4096 x 4096, and a 1 MB file declaring 16384 x 16384 took the game
// past 2 GB. A header declaring more than this is refused before SFML decodes anything.
constexpr std::uint64_t MaxTextureSide = 4096;

/// Why the image in a file is refused before SFML reads it: when its header declares more pixels
/// than any texture of the game needs. Nothing when SFML may go on.
std::optional<std::string> oversized(const ReadAt& read) {
    const std::optional<ImageSize> size = declaredImageSize(read);
    if (!size || (size->width <= MaxTextureSide && size->height <= MaxTextureSide))
        return std::nullopt;
    return "its header declares " + std::to_string(size->width) + " x " +
           std::to_string(size->height) + " pixels, more than " + std::to_string(MaxTextureSide) +
           " x " + std::to_string(MaxTextureSide);
}

/// SFML's notice for an image that cannot be loaded, as it prints it for a missing file.
void refuse(const std::string& file, const std::string& reason) {
    sf::err() << "Failed to load image \"" << file << "\". Reason: " << reason << std::endl;
}

#ifndef _WIN32
/// Why the texture file is refused before SFML opens it, or nothing. Only a regular file is
/// read: SFML's own open would wait for ever on a FIFO (for a writer that never comes) and read
/// a device such as /dev/zero without end. The check opens without waiting, and looks at what
/// it opened. A file that does not open is left to SFML, which tells it as it always has.
std::optional<std::string> refusal(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    std::optional<std::string> reason;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "not a regular file";
    } else {
        reason = oversized([fd](std::uint64_t offset, unsigned char* into, std::size_t count) {
            const ssize_t got = pread(fd, into, count, static_cast<off_t>(offset));
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
        });
    }
    close(fd);
    return reason;
}
#endif

} // namespace

sf::Texture* ResourceManager::getTexture(std::string name) {
    auto cached = textures.find(name);
    if (cached != textures.end())
        return cached->second.get();

    auto texture = std::make_unique<sf::Texture>();
    ++textureLoads;
    // A failed or refused load is cached too: the game goes on drawing without the image, and
    // the file is not tried again every time an object asks for it.
    const std::string file = textureFolder() + name;
#ifdef _WIN32
    // SFML 2 opens the file by a narrow name, which Windows reads in the ANSI code page: a
    // folder with a letter outside it would not open. The bytes are read by the wide name.
    std::error_code error;
    const std::filesystem::path path = pathFromUtf8(file);
    const bool regular = std::filesystem::is_regular_file(path, error);
    const auto bytes = regular ? readWholeFile(path) : std::nullopt;
    if (!std::filesystem::exists(path, error)) {
        refuse(file, "Unable to open file");
    } else if (!regular) {
        refuse(file, "not a regular file");
    } else if (!bytes) {
        refuse(file, "Unable to open file");
    } else {
        const auto reason =
            oversized([&bytes](std::uint64_t offset, unsigned char* into, std::size_t count) {
                if (offset >= bytes->size())
                    return std::size_t{0};
                const std::size_t got = std::min<std::uint64_t>(count, bytes->size() - offset);
                std::memcpy(into, bytes->data() + offset, got);
                return got;
            });
        if (reason)
            refuse(file, *reason);
        else
            static_cast<void>(texture->loadFromMemory(bytes->data(), bytes->size()));
    }
#else
    if (const auto reason = refusal(file))
        refuse(file, *reason);
    else
        static_cast<void>(texture->loadFromFile(file));
#endif
    sf::Texture* result = texture.get();
    textures.emplace(std::move(name), std::move(texture));
    return result;
}

} // namespace gx
