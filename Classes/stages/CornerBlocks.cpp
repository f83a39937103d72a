/*
 * Makes each block through the level, then re-anchors it; addAll does so in list order.
 */
#include "stages/CornerBlocks.h"

#include "engine/render/Sprite.h"

using namespace hd;

Sprite* CornerBlocks::add(CoreLevel& level, const char* file, Size size, Vec2 corner) {
    Sprite* b = level.addLevelBlock(file, size, corner);
    // The position stays put, so a 64-wide block at x 160 spans 160 to 224.
    b->setAnchorPoint(Vec2(0, 0));
    return b;
}

void CornerBlocks::addAll(CoreLevel& level, const char* file, std::initializer_list<CoreLevel::BlockSpec> course) {
    for (const CoreLevel::BlockSpec& b : course) add(level, file, b.size, b.at);
}
