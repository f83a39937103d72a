// An animated creature: a node carrying one sprite-sheet sprite, with patrols that run or jump
// back and forth and show the mirror image on the way back. It has no size of its own, so its
// bounding box is the point at its position.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace hd {
class Sprite;
}

class GameObject : public hd::Node {
public:
    static GameObject* objectWithShFile(const char* document, const char* sheet, const char* spriteName);
    GameObject(const char* document, const char* sheet, const char* spriteName);

    void setState(const char* animationName);
    void run();
    void flipX();
    void flipXReset();
    void flip();
    void setScale(float factor) override;
    void runAround(float duration, float distance);
    void jumpAround(float duration, float distance, float height, int jumps);

    hd::Sprite* sprite() const { return sprite_; }
    const char* kindName() const override { return "GameObject"; }
    std::string describeImage() const override;

private:
    hd::Sprite* sprite_ = nullptr;  // a child of the object
    const char* documentName_;      // the caller's constant text
    bool flippedAtRest_ = false;
};
