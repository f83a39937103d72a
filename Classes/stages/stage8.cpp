#include "stages/stage8.h"

#include "engine/actions/Actions.h"
#include "engine/platform/AudioEngine.h"
#include "engine/render/Sprite.h"
#include "stages/CornerBlocks.h"
#include "stages/CourseParts.h"

using namespace hd;

// Two sliding bricks, and a tower too tall to jump that the star lifts clear of the ground.
bool stage8::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    // Goes to 248 and then swings between 216 and 248.
    CourseParts::loop(CornerBlocks::add(*this, "brick3.png", Size(32, 32), Vec2(120, f)),
                      {MoveTo::create(1.6f, Vec2(248, f)), MoveBy::create(1.6f, Vec2(-32, 0))});
    // Slides back to 280 and out to 560, over and over.
    CourseParts::loop(CornerBlocks::add(*this, "brick3.png", Size(32, 32), Vec2(700, f)),
                      {MoveTo::create(2, Vec2(280, f)), MoveBy::create(2, Vec2(280, 0))});
    CornerBlocks::add(*this, "smallCube.png", Size(64, 128), Vec2(800, f));
    addHelpStar(Vec2(480, f + 90), 100);
    lifeCount = 6;
    unlockStars = 2;
    return true;
}

void stage8::checkStar() {
    CoreLevel::checkStar();
    sweepStars("square.plist", [this](int) {
        Node* tower = blocks[2].get();
        tower->runAction(MoveTo::create(0.5f, tower->getPosition() + Vec2(0, 100)));
        // Straight to the audio engine: the lift is heard even with effects switched off.
        AudioEngine::current()->playEffect("break.mp3");
    });
}
