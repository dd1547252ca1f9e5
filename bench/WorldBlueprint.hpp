#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_prismatic_joint.h>

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class b2World;

namespace bench {

/// Every body, fixture and joint of a world, copied out so that the same world can be built
/// again in a bare b2World: the floor of building a level.
class WorldBlueprint {
public:
    /// Copies the world as it is, in the order its contents were created. Leaves error non-empty
    /// for shapes or joints of kinds this game does not make.
    explicit WorldBlueprint(const b2World& world);

    const std::string& getError() const { return error; }
    std::size_t bodyCount() const { return bodies.size(); }
    std::size_t fixtureCount() const;

    /// A new world with the same gravity and contents.
    std::unique_ptr<b2World> build() const;

private:
    using Shape = std::variant<b2CircleShape, b2EdgeShape, b2PolygonShape>;

    struct Fixture {
        Shape shape;
        b2FixtureDef def;
    };
    struct Body {
        b2BodyDef def;
        std::vector<Fixture> fixtures;
    };
    struct Joint {
        b2PrismaticJointDef def;
        std::size_t bodyA, bodyB;
    };

    b2Vec2 gravity;
    std::vector<Body> bodies;
    std::vector<Joint> joints;
    std::string error;
};

} // namespace bench
