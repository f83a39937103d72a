/*
 * Builds moving obstacles from level blocks and endless actions. The bricks of a bar share one
 * position and differ only in anchor, so equal rotations keep them in line.
 */
#include "stages/CourseParts.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/CoreLevel.h"
#include "stages/Shuttle.h"

using namespace hd;

RepeatForever* CourseParts::forever(std::initializer_list<FiniteTimeAction*> steps) {
    // A single step is repeated directly, without a sequence around it.
    return RepeatForever::create(steps.size() == 1 ? *steps.begin() : Sequence::create(steps));
}

Sprite* CourseParts::loop(Sprite* node, std::initializer_list<FiniteTimeAction*> steps) {
    node->runAction(forever(steps));
    return node;
}

void CourseParts::rotatingBar(CoreLevel& level, Vec2 p, int tag, bool cross) {
    // Anchors outside the box put each brick at its place along the bar; all turn about p.
    auto piece = [&](Vec2 anchor) {
        Sprite* b = level.addBlock(Size(32, 32), p, tag);
        b->setAnchorPoint(anchor);
        loop(b, {RotateBy::create(1, -90)});
    };
    // Anchor y runs from -2.5 to 3.5, so the brick centres start 96 below to 96 above p, and i = 3
    // sits on p itself.
    for (int i = 0; i < 7; ++i) piece(Vec2(0.5f, -2.5f + static_cast<float>(i)));
    if (!cross) return;
    for (int i = 0; i < 7; ++i) piece(Vec2(-2.5f + static_cast<float>(i), 0.5f));
}

void CourseParts::arm(CoreLevel& level, int n, Vec2 p, float period, int tag) {
    for (int i = 1; i <= n; ++i) {
        Sprite* b = level.addBlock2(Size(32, 32), p, tag);
        // Brick i starts out spanning 32(i - 1) to 32i below p, so the first one's top edge
        // touches p.
        b->setAnchorPoint(Vec2(0.5f, static_cast<float>(i)));
        loop(b, {RotateBy::create(period, 90)});
    }
}

Sprite* CourseParts::piston(CoreLevel& level, float x, int tag, float step) {
    Sprite* b = level.addBlock2(Size(32, 80), Vec2(x, level.floorY + 40), tag);
    b->runAction(Shuttle::toAndFro(Vec2(0, 80), step, step));
    return b;
}
