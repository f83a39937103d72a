#include "stages/stage18.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// A hopping mouse under a star that stays above its start. The dark brick stands hard against the
// bar, too close to jump without hitting it; taking the star slides the brick back to x 480,
// where it can be jumped, so the star is the way through.
bool stage18::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlock("brick3.png", Size(32, 32), Vec2(680, f + 16));
    addLevelBlock("brick2.png", Size(128, 32), Vec2(760, f + 76));
    addLevelBlock("brick2.png", Size(32, 32), Vec2(900, f + 16));

    const Vec2 mouseStart(260, f + 16);
    addObjectMouse(mouseStart, 1)->jumpAround(2, 200, 20, 3);
    // Rocks like a help star, but stands on the level layer and stays where it was put.
    Sprite* star = Sprite::create("PowerStar.png");
    star->setScale(0.5f);
    star->setPosition(mouseStart + Vec2(0, 100));
    star->setRotation(-15);
    star->runAction(CourseParts::forever({RotateBy::create(0.5f, 30), RotateBy::create(0.5f, -30)}));
    stars.emplace_back(star);
    addChild(star);

    unlockStars = 3;
    return true;
}

void stage18::checkStar() {
    CoreLevel::checkStar();
    sweepStars("starCrash.plist", [this](int k) {
        if (k != 0) return;
        Node* brick = blocks[0].get();
        brick->runAction(MoveTo::create(0.8f, Vec2(480, brick->getPositionY())));
    });
}

void stage18::gameStart() {
    CoreLevel::gameStart();
    hero->showLight();
}

void stage18::free() {
    CoreLevel::free();
    hero->hideLight();
}
