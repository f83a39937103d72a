// The player character of both modes: an invisible hit box that carries the true position and
// is used for every collision test, an animated body, and a light some levels fade in. The hero
// knows nothing about levels; its user steps it with run() and tells it to jump.
#pragma once

#include "engine/render/Sprite.h"

class Hero : public hd::Sprite {
public:
    // Builds the hero and adds its three nodes to parent (hit box and body at z 4, light at z 6).
    static Hero* heroWithParentNode(hd::Node* parent);

    hd::Size heroSize() const;
    hd::Vec2 position() const;
    // Moves the hit box and the body; the light follows at the next run or jump.
    void setPosition(hd::Vec2 p) override;
    using hd::Sprite::setPosition;
    void run(float dt);
    // Starts a jump if on the ground; false (and nothing changes) while in the air.
    bool jump();
    bool jump2() { return jump(); }
    void jumpDone();
    void stop();
    void start();
    void rung();
    void hideAll();
    // Shows or hides the body only; the hit box still collides.
    void setVisible(bool visible) override;
    void showLight();
    void hideLight();
    bool checkHited(const hd::Rect& rect);

    hd::Sprite* hitBox() const { return hitBox_; }
    hd::Sprite* body() const { return body_; }
    hd::Sprite* light() const { return light_; }

    bool jumping = false;
    bool hit = false;
    int jumpState = 0;
    // A level's hero runs at this speed for good; the survival run changes his.
    static constexpr float kLevelRunSpeed = 200;
    float runSpeed = kLevelRunSpeed;
    float runSpeedY = 0;
    float jumpHeight = 120;
    float jumpTime = 1.0f;
    float jumpTurn = 180;
    float bodyOffsetY = 6;
    float bodyOffsetX = -4;

private:
    void placeBodyAndLight();
    void playBody(const char* animation);

    hd::RefPtr<hd::Sprite> hitBox_;
    hd::RefPtr<hd::Sprite> body_;
    hd::RefPtr<hd::Sprite> light_;
};
