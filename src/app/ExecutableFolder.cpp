/*
 * Finds the running program's own file through the system and strips the file name.
 */
#include "app/ExecutableFolder.hpp"

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

namespace gx {

std::filesystem::path executableFolder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        // A cut-short name returns the full buffer size, so 260 of 260 means retry doubled.
        if (length < name.size())
            return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
        name.resize(name.size() * 2);
    }
}

} // namespace gx

#else

#include <system_error>

namespace gx {

std::filesystem::path executableFolder() {
    std::error_code error;
    // With the error argument, an unreadable link gives an empty path, not an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

} // namespace gx

#endif
