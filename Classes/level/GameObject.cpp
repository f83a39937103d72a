/*
 * Keeps position and scale on a node and mirroring on its one child sprite. The constructor builds
 * that sprite from the names the factory passes on, and setState later picks animations from the
 * same document. Patrols are endless action sequences on the node, whose callbacks flip the sprite
 * at each turn.
 */
#include "level/GameObject.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "sprites/SpriteSheet.h"

using namespace hd;

GameObject* GameObject::objectWithShFile(const char* document, const char* sheet, const char* spriteName) {
    return makeAutoreleased<GameObject>(document, sheet, spriteName);
}

GameObject::GameObject(const char* document, const char* sheet, const char* spriteName) : documentName_(document) {
    sprite_ = SpriteSheet::createSprite(spriteName, sheet, document);
    sprite_->setPosition(0, 0);
    addChild(sprite_);
    flippedAtRest_ = false;
}

// Only the pointer to the document name is stored, so that text has to outlive the object for this
// lookup to work.
void GameObject::setState(const char* animationName) {
    SpriteSheet::prepareAnimation(sprite_, animationName, documentName_);
    SpriteSheet::playAnimation(sprite_);
}

void GameObject::run() { setState("run"); }
void GameObject::flipX() { sprite_->setFlipX(!flippedAtRest_); }
void GameObject::flipXReset() { sprite_->setFlipX(flippedAtRest_); }
void GameObject::flip() { sprite_->setFlipX(!sprite_->isFlipX()); }
void GameObject::setScale(float factor) { Node::setScale(factor); }

// The two moves are relative and cancel out: with a distance of 100 the object goes 100 out and
// comes back to where it began. Nothing here stops an earlier patrol, so a second call adds to it.
void GameObject::runAround(float duration, float distance) {
    runAction(RepeatForever::create(Sequence::create({
        MoveBy::create(duration, Vec2(distance, 0)),
        CallFunc::create([this] { flipX(); }),
        MoveBy::create(duration, Vec2(-distance, 0)),
        CallFunc::create([this] { flipXReset(); }),
    })));
}

void GameObject::jumpAround(float duration, float distance, float height, int jumps) {
    runAction(RepeatForever::create(Sequence::create({
        JumpBy::create(duration, Vec2(distance, 0), height, jumps),
        CallFunc::create([this] { flipX(); }),
        JumpBy::create(duration, Vec2(-distance, 0), height, jumps),
        CallFunc::create([this] { flipXReset(); }),
    })));
}

std::string GameObject::describeImage() const { return sprite_ ? sprite_->describeImage() : std::string(); }
