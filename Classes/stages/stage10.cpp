#include "stages/stage10.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "stages/CourseParts.h"

using namespace hd;

namespace {

// The wall and the last cube share this tag; the wall, added first, is the one found by it.
constexpr int kWallTag = 3;

}  // namespace

// A wall too tall to jump; touching the bobbing star sends it flying and lifts the wall enough
// to run under.
bool stage10::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    const float width = Director::instance().getWinSize().width;
    addLevelBlock("smallCube.png", Size(64, 60), Vec2(200, f + 30), 0, 1);
    addLevelBlock("smallCube.png", Size(64, 40), Vec2(370, f + 100), 1, 2);
    addLevelBlock("smallCube.png", Size(64, 240), Vec2(840, f + 120), 2, kWallTag);
    addLevelBlock("smallCube.png", Size(64, 60), Vec2(600, f + 30), 2, kWallTag);

    star = Sprite::create("PowerStar.png");
    star->setPosition(Vec2(width / 2 + 80, f + 180));
    star->runAction(CourseParts::forever({ScaleTo::create(1, 1.1f), ScaleTo::create(1, 0.9f)}));
    star->runAction(CourseParts::forever({MoveBy::create(0.5f, Vec2(0, 120)), MoveBy::create(0.5f, Vec2(0, -120))}));
    lifeCount = 6;
    addChild(star, 0);
    return true;
}

void stage10::checkStar() {
    CoreLevel::checkStar();
    // No once-only guard: every frame the hero still touches the flying star starts both again.
    if (!hero->checkHited(star->boundingBox())) return;
    star->runAction(CourseParts::forever({RotateBy::create(1, 360)}));
    star->runAction(Sequence::create({MoveTo::create(1, star->getPosition() + Vec2(0, 300)),
                                      CallFunc::create([this] { starMoveDone(); })}));
    getChildByTag(kWallTag)->runAction(MoveBy::create(1, Vec2(0, 80)));
}

void stage10::starMoveDone() {
    star->stopAllActions();
    star->setVisible(false);
    addBurst("square.plist", star->getPosition());
}
