#include "physics/TransformCache.hpp"

#include <cstring>

namespace gx {

namespace {

bool sameBits(const sf::Transform& a, const sf::Transform& b) {
    return std::memcmp(a.getMatrix(), b.getMatrix(), 16 * sizeof(float)) == 0;
}

} // namespace

bool TransformCache::holds(const sf::Transform& givenParent, const sf::Transform& givenOwn,
                           float givenExtra) const {
    return filled && std::memcmp(&extra, &givenExtra, sizeof extra) == 0 &&
           sameBits(own, givenOwn) && sameBits(parent, givenParent);
}

void TransformCache::store(const sf::Transform& givenParent, const sf::Transform& givenOwn,
                           float givenExtra, const sf::Transform& givenResult) {
    parent = givenParent;
    own = givenOwn;
    extra = givenExtra;
    result = givenResult;
    filled = true;
}

} // namespace gx
