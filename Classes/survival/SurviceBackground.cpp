#include "survival/SurviceBackground.h"

#include "engine/render/Sprite.h"

using namespace hd;

namespace {
// A copy is recycled once its centre is this far left of the screen's left edge.
constexpr float kRecycleX = -482;
}  // namespace

bool SurviceBackground::init() {
    if (!Layer::init()) return false;
    auto add = [this](const char* file, Vec2 anchor, Vec2 at, float scaleY) {
        Sprite* s = Sprite::create(file);
        s->setAnchorPoint(anchor);
        s->setScaleY(scaleY);
        s->setPosition(at);
        addChild(s, 0);
        return s;
    };
    // Added back to front: the drawing order at equal z.
    skyA = add("suv-bg1.png", Vec2(0.5f, 0.5f), Vec2(480, 460), 1.2f);
    skyB = add("suv-bg1.png", Vec2(0.5f, 0.5f), Vec2(480 + kWidth, 460), 1.2f);
    middleA = add("suv-bg2.png", Vec2(0.5f, 0), Vec2(480, 0), 1);
    middleB = add("suv-bg2.png", Vec2(0.5f, 0), middleA->getPosition() + Vec2(kWidth, 0), 1);
    groundA = add("bg4-bottom2.png", Vec2(0.5f, 0), Vec2(480, 0), 1);
    groundB = add("bg4-bottom2.png", Vec2(0.5f, 0), groundA->getPosition() + Vec2(kWidth, 0), 1);
    // Each band repeats every width: the first copy carries the repetition on across a wider
    // screen's sides, in step with the two copies on the design screen.
    for (Sprite* s : {skyA, middleA, groundA}) s->setScreenFill(Sprite::ScreenFill::Tile);
    return true;
}

void SurviceBackground::updatePos(float dx) {
    // The sky drifts, the middle band lags the ground a little, the ground moves with the bricks.
    struct Band {
        Sprite* a;
        Sprite* b;
        float rate;
    };
    const Band bands[] = {{skyA, skyB, 1 / 15.f}, {middleA, middleB, 1 / 1.2f}, {groundA, groundB, 1}};
    for (const Band& band : bands) {
        for (Sprite* s : {band.a, band.b}) s->setPosition(s->getPositionX() + dx * band.rate, s->getPositionY());
    }
}

void SurviceBackground::update(float dt) {
    (void)dt;
    struct Copy {
        Sprite* sprite;
        Sprite* partner;
    };
    const Copy copies[] = {{skyA, skyB},       {skyB, skyA},       {middleA, middleB},
                           {middleB, middleA}, {groundA, groundB}, {groundB, groundA}};
    for (const Copy& c : copies) {
        if (c.sprite->getPositionX() > kRecycleX) continue;
        // Two widths on: 960 to the right of its partner, so the band shows no gap.
        c.sprite->setPosition(c.sprite->getPositionX() + 2 * kWidth, c.partner->getPositionY());
    }
}
