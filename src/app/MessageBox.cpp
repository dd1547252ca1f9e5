/*
 * Shows a warning box and waits until it closes; pathFromUtf8 only widens the text.
 */
#include "app/Platform.hpp"

#include <windows.h>

namespace gx {

void showMessageBox(const std::string& line) {
    MessageBoxW(nullptr, pathFromUtf8(line).wstring().c_str(), L"KPLX Zorvane",
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

} // namespace gx
