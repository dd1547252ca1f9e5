#include "Box2dFingerprint.hpp"

#include "app/ExecutableFolder.hpp"

#include <box2d/box2d.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace gx::harness {
namespace {

/// FNV-1a over the exact bits of what the world computed.
class BitHash {
public:
    void add(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    void add(b2Vec2 v) {
        add(v.x);
        add(v.y);
    }
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

b2Fixture* addFixture(b2Body& body, const b2Shape& shape, float friction, float restitution,
                      float density, bool sensor = false) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = friction;
    def.restitution = restitution;
    def.density = density;
    def.isSensor = sensor;
    return body.CreateFixture(&def);
}

b2Body* staticBody(b2World& world, b2Vec2 position) {
    b2BodyDef def;
    def.position = position;
    return world.CreateBody(&def);
}

b2Body* dynamicBody(b2World& world, b2Vec2 position) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    return world.CreateBody(&def);
}

/// The closest hit of a ray, as the ball's jump test looks for ground below it.
class ClosestHit : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture*, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        hit = point;
        hitNormal = normal;
        hitFraction = fraction;
        return fraction;
    }
    b2Vec2 hit{0.0f, 0.0f};
    b2Vec2 hitNormal{0.0f, 0.0f};
    float hitFraction = 1.0f;
};

/// Ground as the levels' outlines are: a chain's edges, each a two-sided edge of a static body;
/// a door's slab; and a sensor as a key's pickup box.
void addStaticParts(b2World& world) {
    const b2Vec2 outline[] = {{-24.0f, 14.0f}, {-16.0f, 4.0f}, {-8.0f, 1.5f}, {0.0f, 0.0f},
                              {6.0f, 0.5f},    {12.0f, 3.0f},  {18.0f, 9.0f}, {24.0f, 16.0f}};
    const int points = static_cast<int>(sizeof outline / sizeof outline[0]);
    b2ChainShape chain;
    chain.CreateChain(outline, points, 2.0f * outline[0] - outline[1],
                      2.0f * outline[points - 1] - outline[points - 2]);
    b2Body* ground = staticBody(world, {0.0f, 0.0f});
    for (int i = 0; i < chain.GetChildCount(); ++i) {
        b2EdgeShape edge;
        chain.GetChildEdge(&edge, i);
        edge.SetTwoSided(edge.m_vertex1, edge.m_vertex2);
        addFixture(*ground, edge, 1.0f, 0.0f, 0.0f);
    }

    b2PolygonShape slab;
    slab.SetAsBox(0.25f, 2.0f);
    addFixture(*staticBody(world, {9.0f, 3.5f}), slab, 0.2f, 0.0f, 0.0f);
    b2PolygonShape pickup;
    pickup.SetAsBox(0.5f, 0.5f);
    addFixture(*staticBody(world, {-4.0f, 3.0f}), pickup, 0.0f, 0.0f, 0.0f, true);
}

/// A bounce pad: a plate on a prismatic joint with limits and a motor.
void addBouncePad(b2World& world) {
    b2PolygonShape plate;
    plate.SetAsBox(1.0f, 0.2f);
    b2Body* base = staticBody(world, {3.0f, 1.0f});
    addFixture(*base, plate, 0.2f, 0.0f, 0.0f);
    b2BodyDef padDef;
    padDef.type = b2_dynamicBody;
    padDef.position.Set(3.0f, 1.6f);
    padDef.linearDamping = 0.1f;
    padDef.fixedRotation = true;
    b2Body* pad = world.CreateBody(&padDef);
    addFixture(*pad, plate, 0.2f, 0.5f, 0.5f);
    b2PrismaticJointDef joint;
    joint.bodyA = base;
    joint.bodyB = pad;
    joint.collideConnected = true;
    joint.localAxisA.Set(0.0f, 1.0f);
    joint.enableLimit = true;
    joint.lowerTranslation = 0.0f;
    joint.upperTranslation = 0.6f;
    joint.enableMotor = true;
    joint.maxMotorForce = 400.0f;
    joint.motorSpeed = 6.0f;
    world.CreateJoint(&joint);
}

/// The ball, driven and spun as the player drives it, another ball, and loose boxes that slide
/// down the slopes onto the pad and each other; returns the ball. Nothing but circles turns, as
/// in the game: a turned polygon goes through the C library's sinf and cosf, whose last bits
/// differ between systems (Windows') where the game's own bodies never meet the difference.
b2Body* addMovingBodies(b2World& world) {
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(-20.0f, 12.0f);
    ballDef.angularDamping = 0.5f;
    ballDef.bullet = true;
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    addFixture(*ball, circle, 0.6f, 0.2f, 1.0f);
    b2CircleShape pebble;
    pebble.m_radius = 0.3f;
    addFixture(*dynamicBody(world, {-14.0f, 9.0f}), pebble, 0.6f, 0.4f, 1.5f);
    b2PolygonShape crate;
    crate.SetAsBox(0.4f, 0.3f);
    for (int i = 0; i < 4; ++i) {
        b2Body* box = dynamicBody(world, {-10.0f + 4.5f * static_cast<float>(i), 8.0f + i});
        box->SetFixedRotation(true);
        addFixture(*box, crate, 0.5f, 0.1f, 0.8f);
    }
    return ball;
}

} // namespace

std::uint64_t box2dFingerprint(const FingerprintWorld& setting) {
    b2World world(b2Vec2(0.0f, setting.gravity));
    // The order the bodies are made in is part of what is hashed: the world lists them so.
    addStaticParts(world);
    addBouncePad(world);
    b2Body* ball = addMovingBodies(world);

    // Driven as the player drives it: pushed and spun one way, then the other, and made to jump
    // whenever the jump's ray finds ground below it.
    BitHash hash;
    for (int step = 0; step < setting.steps; ++step) {
        ClosestHit below;
        const b2Vec2 centre = ball->GetPosition();
        world.RayCast(&below, centre, centre + b2Vec2(0.3f, -0.8f));
        hash.add(below.hit);
        hash.add(below.hitNormal);
        hash.add(below.hitFraction);

        const float mass = ball->GetMass();
        const float direction = (step / 160) % 2 == 0 ? 1.0f : -1.0f;
        ball->ApplyForceToCenter(b2Vec2(6.0f * direction * mass, 0.0f), true);
        ball->ApplyTorque(-4.0f * direction * mass, true);
        if (step % 40 == 20 && below.hitFraction < 1.0f) {
            ball->SetLinearVelocity(b2Vec2(ball->GetLinearVelocity().x, 0.0f));
            ball->ApplyLinearImpulse(b2Vec2(0.0f, 8.0f * mass), ball->GetWorldCenter(), true);
        }
        world.Step(setting.timeStep, setting.velocityIterations, setting.positionIterations);

        for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
            if (body->GetType() == b2_staticBody)
                continue;
            hash.add(body->GetPosition());
            hash.add(body->GetAngle());
            hash.add(body->GetLinearVelocity());
            hash.add(body->GetAngularVelocity());
        }
    }
    return hash.value();
}

std::string fingerprintText(std::uint64_t fingerprint) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}

std::uint64_t readFingerprintFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(name + ": cannot be read");
    std::string found;
    int line = 0;
    for (std::string text; std::getline(in, text);) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        const bool hex = text.size() == 16 &&
                         text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex || !found.empty())
            throw std::runtime_error(name + ":" + std::to_string(line) +
                                     ": not the one fingerprint, 16 hexadecimal digits");
        found = text;
    }
    if (found.empty())
        throw std::runtime_error(name + ": holds no fingerprint");
    return std::stoull(found, nullptr, 16);
}

std::filesystem::path recordedFingerprintFile() {
    // Beside the program's build folder when that lies in the tree (build/, build-asan/,
    // build-windows/), so that a tree moved after its build reads its own record, as the tests
    // find their replays; otherwise the tree CMake built from.
    const std::filesystem::path beside =
        executableFolder().parent_path() / "tests" / "replays" / "box2d-fingerprint.txt";
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error))
        return beside;
    return ZORVANE_RECORDED_FINGERPRINT;
}

std::string PhysicsBuild::whyNotExact() const {
    if (sameAsRecorded())
        return {};
    return "this build's Box2D computes differently from the one the replays were recorded on "
           "(its fingerprint is " +
           fingerprintText(thisBuild) + ", the recording's " + fingerprintText(recorded) +
           "), so they cannot play exactly here";
}

PhysicsBuild comparePhysics(const std::filesystem::path& recordedFile,
                            const FingerprintWorld& world) {
    PhysicsBuild build;
    build.recorded = readFingerprintFile(recordedFile);
    build.thisBuild = box2dFingerprint(world);
    return build;
}

const PhysicsBuild& thisPhysicsBuild() {
    static const PhysicsBuild build = comparePhysics(recordedFingerprintFile());
    return build;
}

bool replaysPlayExactly() {
    return thisPhysicsBuild().sameAsRecorded();
}

} // namespace gx::harness
