/*
 * Copies the settings into a Box2D definition and creates the fixture from it.
 */
#include "physics/Fixtures.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace gx {

b2Fixture* addFixture(b2Body& body, const b2Shape& shape, const FixtureSettings& settings) {
    b2FixtureDef def;
    // CreateFixture clones the shape, so the caller's may be a local.
    def.shape = &shape;
    def.friction = settings.friction;
    def.restitution = settings.restitution;
    def.density = settings.density;
    def.isSensor = settings.isSensor;
    def.filter.categoryBits = settings.categoryBits;
    def.filter.maskBits = settings.maskBits;
    // With group 0, the category and mask bits decide.
    def.filter.groupIndex = 0;
    return body.CreateFixture(&def);
}

} // namespace gx
