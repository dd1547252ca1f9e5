/*
 * Represents the door's state by the presence of its static body: open destroys the body, close
 * builds it again through createBody, and render draws the slider only while the body exists. The
 * frame and slider sprites are made in onCreate and kept through every opening and closing, so
 * only the physics body comes and goes.
 */
#include "objects/SimpleDoor.hpp"

#include "app/Game.hpp"
#include "app/ResourceManager.hpp"
#include "physics/Fixtures.hpp"
#include "physics/Units.hpp"
#include "scene/InstanceManager.hpp"
#include "scene/SceneLevel.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace gx {

namespace {

/// The door images are 44 x 60 pixels: centred, they stand 2 m tall like the slab.
std::unique_ptr<Box2dSprite> doorSprite(Game& game, const char* file, const sf::Color& color) {
    auto sprite = std::make_unique<Box2dSprite>(*game.getResourceManager().getTexture(file));
    sprite->setOrigin({22.0f, 30.0f});
    sprite->setColor(color);
    return sprite;
}

} // namespace

SimpleDoor::SimpleDoor(Game& owner, const sf::Color& doorColor)
    : ColoredDoor(owner, doorColor, "") {
    owner.getInstanceManager().setDepth(*this, Depth);
}

SimpleDoor::~SimpleDoor() {
    sliderSprite.reset();
    frameSprite.reset();
}

void SimpleDoor::onCreate() {
    ColoredDoor::onCreate();
    frameSprite = doorSprite(getGame(), "Door_Frame.png", getColor());
    sliderSprite = doorSprite(getGame(), "Door_Slider.png", getColor());
}

b2Body* SimpleDoor::createBody(b2World* world, ContactManager*) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toB2(getPosition());
    def.angle = toRadians(getRotation());
    b2Body* created = world->CreateBody(&def);

    b2PolygonShape slab;
    // SetAsBox takes half extents, so 0.08 and 1.0 give the 0.16 m by 2 m slab, turned with the
    // body's angle.
    slab.SetAsBox(0.08f, 1.0f);
    addFixture(*created, slab,
               {.friction = 0.2f,
                .restitution = 0.0f,
                .density = 0.0f,
                .isSensor = false,
                .categoryBits = category::Solid,
                .maskBits = category::All});
    return created;
}

void SimpleDoor::update(float) {}

void SimpleDoor::open() {
    if (!body)
        return;
    // Destroying a touching body makes Box2D report end contacts; clearing the member first means
    // isOpen() is already true when those callbacks run.
    b2Body* slab = body;
    body = nullptr;
    level().getWorld()->DestroyBody(slab);
}

void SimpleDoor::close() {
    // A second body would overwrite the only pointer to the first, leaving a slab in the world
    // that open could not remove.
    if (body)
        return;
    SceneLevel& scene = level();
    body = createBody(scene.getWorld(), scene.getContactManager());
}

void SimpleDoor::render(sf::RenderTarget& target, sf::RenderStates& states) const {
    if (frameSprite)
        target.draw(*frameSprite, states);
    if (body && sliderSprite)
        target.draw(*sliderSprite, states);
}

} // namespace gx
