/*
 * Drives three sibling nodes as one character: the hit box leads, and the body and light are
 * placed from it with a fixed offset. On the ground run() moves them step by step; in a jump,
 * parallel actions carry them along matching arcs until the hit box's sequence calls jumpDone().
 * The hero itself is not added to the parent, so the caller has to keep a reference to it.
 */
#include "level/Hero.h"

#include "app/GameSound.h"
#include "engine/actions/Actions.h"
#include "sprites/SpriteSheet.h"

using namespace hd;

namespace {
constexpr const char* kDocument = "vemo.pshs";
}

Hero* Hero::heroWithParentNode(Node* parent) {
    auto* hero = makeAutoreleased<Hero>();
    hero->hitBox_ = Sprite::create("hero.png");
    hero->hitBox_->setOpacity(0);
    parent->addChild(hero->hitBox_, 4);
    hero->body_ = SpriteSheet::createSprite("vemo-run3", "action", kDocument);
    hero->body_->setScale(0.45f);
    parent->addChild(hero->body_, 4);
    hero->light_ = Sprite::create("bglamp.png");
    hero->light_->setOpacity(0);
    parent->addChild(hero->light_, 6);
    hero->light_->setPosition(hero->hitBox_->getPosition());
    return hero;
}

Size Hero::heroSize() const { return hitBox_->getContentSize(); }
Vec2 Hero::position() const { return hitBox_->getPosition(); }

void Hero::setPosition(Vec2 p) {
    if (!hitBox_) return;  // the sprite base sets a position while it is being built
    hitBox_->setPosition(p);
    body_->setPosition(p + Vec2(bodyOffsetX, bodyOffsetY));
}

void Hero::placeBodyAndLight() {
    Vec2 at = hitBox_->getPosition() + Vec2(bodyOffsetX, bodyOffsetY);
    body_->setPosition(at);
    light_->setPosition(at);
}

// Speeds are units per second: at 200, a dt of 0.05 moves the hero 10 units.
void Hero::run(float dt) {
    Vec2 p = hitBox_->getPosition();
    hitBox_->setPosition(p.x + runSpeed * dt, p.y + runSpeedY * dt);
    placeBodyAndLight();
}

// jumpState blocks a second jump until jumpDone() clears it. From x 100 at speed 200 with a
// jumpTime of 1, the landing point is x 300.
bool Hero::jump() {
    if (jumpState != 0) return false;
    jumpState = 1;
    jumping = true;
    Vec2 from = hitBox_->getPosition();
    // Lands as far ahead as it would have run in the same time, at the height it left from.
    Vec2 target(from.x + runSpeed * jumpTime, from.y);
    Vec2 bodyTarget = target + Vec2(bodyOffsetX, bodyOffsetY);

    hitBox_->runAction(Spawn::create({
        Sequence::create({JumpTo::create(jumpTime, target, jumpHeight, 1), CallFunc::create([this] { jumpDone(); })}),
        RotateBy::create(jumpTime, jumpTurn),
    }));
    // Two half-time turns of jumpTurn each: at 180 the body makes a full circle and lands upright,
    // while the hit box turns only 180.
    body_->runAction(Sequence::create({RotateBy::create(jumpTime / 2, jumpTurn), RotateBy::create(jumpTime / 2, jumpTurn)}));
    body_->runAction(JumpTo::create(jumpTime, bodyTarget, jumpHeight, 1));
    SpriteSheet::prepareAnimation(body_, "jump", kDocument);
    light_->runAction(JumpTo::create(jumpTime, bodyTarget, jumpHeight, 1));
    return true;
}

void Hero::playBody(const char* animation) {
    SpriteSheet::prepareAnimation(body_, animation, kDocument);
    SpriteSheet::playAnimation(body_);
}

// Reached from the end of a jump and from stop(). The jumping flag keeps the landing sound and the
// run animation to a hero that was really in the air.
void Hero::jumpDone() {
    jumpState = 0;
    if (jumping) {
        playBody("run");
        jumping = false;
        GameSound::sharedGameSound()->playEffectSound("fall.wav");
    }
}

void Hero::stop() {
    if (hitBox_->numberOfRunningActions() > 0) {
        hitBox_->stopAllActions();
        body_->stopAllActions();
        light_->stopAllActions();
        light_->setOpacity(0);
    }
    // Stopping the actions also drops the pending landing callback, so the jump is closed by hand.
    // This has to come before "stand", because jumpDone() may start "run".
    jumpDone();
    playBody("stand");
    // A jump cut short leaves both nodes partly turned.
    hitBox_->setRotation(0);
    body_->setRotation(0);
}

void Hero::start() { playBody("run"); }

void Hero::rung() {
    body_->runAction(Sequence::create({RotateTo::create(0.2f, 40), RotateTo::create(0.2f, 0)}));
}

void Hero::hideAll() { body_->setVisible(false); }

void Hero::setVisible(bool visible) {
    if (body_) body_->setVisible(visible);
}

void Hero::showLight() {
    light_->setOpacity(0);
    light_->runAction(FadeIn::create(0.5f));
}

void Hero::hideLight() { light_->setOpacity(0); }

// The result is also kept in hit, which each call overwrites, so it speaks for the last rectangle
// tested.
bool Hero::checkHited(const Rect& rect) {
    hit = rect.intersects(hitBox_->boundingBox());
    return hit;
}
