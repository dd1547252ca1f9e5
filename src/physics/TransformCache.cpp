/*
 * Keeps the raw bits of two matrices and a float beside the transform worked out from them: a
 * caller asks holds first, reads get on a match, and otherwise computes the transform and calls
 * store.
 */
#include "physics/TransformCache.hpp"

#include <cstring>

namespace gx {

namespace {

// sf::Transform is its 4 x 4 matrix of floats and nothing else.
static_assert(sizeof(sf::Transform) == sizeof(TransformCache::Bits));

TransformCache::Bits bitsOf(const sf::Transform& transform) {
    TransformCache::Bits bits;
    std::memcpy(bits.data(), &transform, sizeof bits);
    return bits;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// Without branching on each word: this runs for every drawn object every frame.
bool sameBits(const TransformCache::Bits& kept, const sf::Transform& given) {
    const TransformCache::Bits bits = bitsOf(given);
    std::uint64_t difference = 0;
    // XOR leaves a one bit wherever two words differ and OR keeps it, so the result is zero only
    // if all eight words match.
    for (std::size_t i = 0; i < bits.size(); ++i)
        difference |= kept[i] ^ bits[i];
    return difference == 0;
}

} // namespace

bool TransformCache::holds(const sf::Transform& givenParent, const sf::Transform& givenOwn,
                           float givenExtra) const {
    // The single float is compared first, so a changed extra skips both matrix comparisons.
    return filled && extra == bitsOf(givenExtra) && sameBits(own, givenOwn) &&
           sameBits(parent, givenParent);
}

void TransformCache::store(const sf::Transform& givenParent, const sf::Transform& givenOwn,
                           float givenExtra, const sf::Transform& givenResult) {
    parent = bitsOf(givenParent);
    own = bitsOf(givenOwn);
    extra = bitsOf(givenExtra);
    result = givenResult;
    filled = true;
}

} // namespace gx
