#include "harness/DisplayConnection.hpp"

namespace gx::harness {

// Windows has no display server that could reset under a window: there is nothing to hold.
DisplayConnection::DisplayConnection() = default;

DisplayConnection::~DisplayConnection() = default;

DisplayConnection::operator bool() const {
    return true;
}

} // namespace gx::harness
