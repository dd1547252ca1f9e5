/*
 * Copies a Box2D world's bodies, fixtures and prismatic joints into definitions of its own and
 * builds new worlds from them. The constructor reads the source in creation order and turns each
 * joint's body pointers into indexes. build creates the bodies with their fixtures first and the
 * joints after them, in the same order, so an index leads to the matching new body. Shapes are
 * stored by value, so the source world isn't needed afterwards. A shape or joint of another kind
 * sets error.
 */
#include "WorldBlueprint.hpp"

#include <box2d/b2_world.h>

#include <algorithm>
#include <map>

namespace bench {

namespace {

// User data is left at its default, so copied bodies have no tie to game objects. Mass isn't
// copied either: Box2D derives it from the fixtures' densities when build adds them.
b2BodyDef bodyDef(const b2Body& body) {
    b2BodyDef def;
    def.type = body.GetType();
    def.position = body.GetPosition();
    def.angle = body.GetAngle();
    def.linearVelocity = body.GetLinearVelocity();
    def.angularVelocity = body.GetAngularVelocity();
    def.linearDamping = body.GetLinearDamping();
    def.angularDamping = body.GetAngularDamping();
    def.allowSleep = body.IsSleepingAllowed();
    def.awake = body.IsAwake();
    def.fixedRotation = body.IsFixedRotation();
    def.bullet = body.IsBullet();
    def.enabled = body.IsEnabled();
    def.gravityScale = body.GetGravityScale();
    return def;
}

// The shape pointer stays null here, because it would point into the source world; build sets it
// to the stored copy.
b2FixtureDef fixtureDef(const b2Fixture& fixture) {
    b2FixtureDef def;
    def.friction = fixture.GetFriction();
    def.restitution = fixture.GetRestitution();
    def.restitutionThreshold = fixture.GetRestitutionThreshold();
    def.density = fixture.GetDensity();
    def.isSensor = fixture.IsSensor();
    def.filter = fixture.GetFilterData();
    return def;
}

// Box2D keeps its lists newest first.
template <typename T, typename Next> std::vector<T*> inCreationOrder(T* first, Next next) {
    std::vector<T*> items;
    for (T* item = first; item; item = next(item))
        items.push_back(item);
    // Box2D puts new items at the head of its lists. A list c, b, a becomes a, b, c here, and
    // creating them in that order yields c, b, a again. The order matters because the solver's
    // results can depend on it.
    std::reverse(items.begin(), items.end());
    return items;
}

} // namespace

WorldBlueprint::WorldBlueprint(const b2World& world) : gravity(world.GetGravity()) {
    std::map<const b2Body*, std::size_t> index;
    for (const b2Body* body :
         inCreationOrder(world.GetBodyList(), [](const b2Body* b) { return b->GetNext(); })) {
        // Taken before the body is added, so it equals the position the copy is about to get: 0
        // for the first body.
        index[body] = bodies.size();
        Body& copy = bodies.emplace_back();
        copy.def = bodyDef(*body);
        for (const b2Fixture* fixture : inCreationOrder(
                 body->GetFixtureList(), [](const b2Fixture* f) { return f->GetNext(); })) {
            const b2Shape* shape = fixture->GetShape();
            Fixture& fixtureCopy = copy.fixtures.emplace_back();
            fixtureCopy.def = fixtureDef(*fixture);
            // The type tag decides which cast is valid, and the assignment copies the whole shape
            // rather than its base part.
            switch (shape->GetType()) {
            case b2Shape::e_circle:
                fixtureCopy.shape = *static_cast<const b2CircleShape*>(shape);
                break;
            case b2Shape::e_edge:
                fixtureCopy.shape = *static_cast<const b2EdgeShape*>(shape);
                break;
            case b2Shape::e_polygon:
                fixtureCopy.shape = *static_cast<const b2PolygonShape*>(shape);
                break;
            default:
                // The fixture keeps its place in the copy without the source's shape, so error has
                // to be checked before the blueprint is used.
                error = "a fixture shape this game does not make";
            }
        }
    }
    for (const b2Joint* joint :
         inCreationOrder(world.GetJointList(), [](const b2Joint* j) { return j->GetNext(); })) {
        if (joint->GetType() != e_prismaticJoint) {
            error = "a joint this game does not make";
            // The joint is left out, and the remaining ones are still copied.
            continue;
        }
        // Box2D offers the joint's bodies only through non-const accessors; nothing is changed.
        auto& prismatic =
            const_cast<b2PrismaticJoint&>(static_cast<const b2PrismaticJoint&>(*joint));
        Joint& copy = joints.emplace_back();
        // The bodies were all indexed above, which is why joints come second; at would throw for
        // an unknown one.
        copy.bodyA = index.at(prismatic.GetBodyA());
        copy.bodyB = index.at(prismatic.GetBodyB());
        // The definition's body pointers stay unset until build. Impulses gathered by the source
        // joint aren't part of a definition, so a built world's first step starts without them.
        copy.def.collideConnected = prismatic.GetCollideConnected();
        copy.def.localAnchorA = prismatic.GetLocalAnchorA();
        copy.def.localAnchorB = prismatic.GetLocalAnchorB();
        copy.def.localAxisA = prismatic.GetLocalAxisA();
        copy.def.referenceAngle = prismatic.GetReferenceAngle();
        copy.def.enableLimit = prismatic.IsLimitEnabled();
        copy.def.lowerTranslation = prismatic.GetLowerLimit();
        copy.def.upperTranslation = prismatic.GetUpperLimit();
        copy.def.enableMotor = prismatic.IsMotorEnabled();
        copy.def.maxMotorForce = prismatic.GetMaxMotorForce();
        copy.def.motorSpeed = prismatic.GetMotorSpeed();
    }
}

std::size_t WorldBlueprint::fixtureCount() const {
    std::size_t count = 0;
    for (const Body& body : bodies)
        count += body.fixtures.size();
    return count;
}

// Changes nothing in the blueprint, so it can be called repeatedly, each time giving a separate
// world in the same starting state. The world owns its bodies and joints and destroys them with
// itself.
std::unique_ptr<b2World> WorldBlueprint::build() const {
    auto world = std::make_unique<b2World>(gravity);
    std::vector<b2Body*> created;
    created.reserve(bodies.size());
    for (const Body& body : bodies) {
        b2Body* made = world->CreateBody(&body.def);
        for (const Fixture& fixture : body.fixtures) {
            // Works on a copy because the shape pointer has to be filled in. CreateFixture clones
            // the shape, so the new world doesn't refer to the blueprint later.
            b2FixtureDef def = fixture.def;
            def.shape = std::visit([](const auto& shape) -> const b2Shape* { return &shape; },
                                   fixture.shape);
            made->CreateFixture(&def);
        }
        // Keeps created in step with bodies, which is what makes the joints' indexes valid below.
        created.push_back(made);
    }
    for (const Joint& joint : joints) {
        b2PrismaticJointDef def = joint.def;
        def.bodyA = created[joint.bodyA];
        def.bodyB = created[joint.bodyB];
        world->CreateJoint(&def);
    }
    return world;
}

} // namespace bench
