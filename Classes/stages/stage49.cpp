#include "stages/stage49.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "level/GameScene.h"
#include "stages/Alien.h"
#include "stages/CourseParts.h"

using namespace hd;

namespace {

// A harmless saucer in the sky, breathing in and out; in no registry.
Sprite* addSaucer(CoreLevel& l, Vec2 at) {
    Sprite* ufo = Sprite::create("ufo.png");
    l.addChild(ufo, 0, 1);
    ufo->setPosition(at);
    ufo->setScale(0.9f);
    CourseParts::loop(ufo, {ScaleTo::create(2, 1.1f), ScaleTo::create(2, 0.9f)});
    return ufo;
}

// Puts a beam that has left the screen back under its saucer at height y and lets it fall 600.
// The beam ends at the ground: once its top has sunk below the ground line (where it can touch
// no one) it is hidden, rather than drawn across the earth on its way off the screen.
void dropBeam(Sprite* beam, float y, float fallTime, float groundY) {
    beam->stopAllActions();
    beam->setPosition(beam->getPositionX(), y);
    beam->setVisible(true);
    const float sink = y + beam->boundingBox().size.height / 2 - groundY;
    beam->runAction(Spawn::create({
        MoveBy::create(fallTime, Vec2(0, -600)),
        Sequence::create({DelayTime::create(fallTime * sink / 600), Hide::create()}),
    }));
}

}  // namespace

// Two saucers dropping beams of light through the course, two aliens and a piston at the end.
bool stage49::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    // The beams wait below the screen until the timer drops them.
    beamA_ = addBlock(Size(6, 40), Vec2(240, f + 200), 2);
    beamA_->setPosition(280, -1000);
    beamB_ = addBlock(Size(6, 80), Vec2(240, f + 180), 2);
    beamB_->setPosition(520, -1000);

    Sprite* rocking = addSaucer(*this, Vec2(280, f + 220));
    rocking->setRotation(-5);
    CourseParts::loop(rocking, {RotateBy::create(2, 10), RotateBy::create(2, -10)});
    runAction(CourseParts::forever({DelayTime::create(0.4f), CallFunc::create([this] { resetUfo(); })}));
    addSaucer(*this, Vec2(520, f + 200));

    Alien::add(*this, Vec2(380, f + 26), 11)->runAround(8, 320);
    Alien::add(*this, Vec2(220, f + 24), 11)->jumpAround(10, 600, 40, 20);
    CourseParts::piston(*this, 900, 3);
    addBlock(Size(32, 32), Vec2(900, f + 80), 10);
    addBlock(Size(32, 32), Vec2(120, f + 16), 10);
    return true;
}

void stage49::resetUfo() {
    int state = gameState();
    if (state != GameScene::kPlaying && state != GameScene::kReady) return;
    if (beamA_->getPositionY() < 0) dropBeam(beamA_, floorY + 210, 1, floorY);
    if (beamB_->getPositionY() < 0 && Random::next32() % 2 == 0) dropBeam(beamB_, floorY + 150, 0.5f, floorY);
}
