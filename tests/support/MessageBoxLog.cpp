// The Windows test builds' stand-in for the game's message box (src/app/MessageBox.cpp): linked
// as an object, it takes the place of the one in the game's library, and appends the line to
// this process's log of boxes instead of waiting for a click.

#include "app/Platform.hpp"
#include "support/MessageBoxes.hpp"

#include <fstream>

namespace gx {

void showMessageBox(const std::string& line) {
    std::ofstream(test::messageBoxLog(), std::ios::app | std::ios::binary) << line << '\n';
}

} // namespace gx
