// Level-made blocks placed by their bottom-left corner: most courses measure a block from the
// ground line up, so its corner is the number that reads naturally.
#pragma once

#include <initializer_list>

#include "level/CoreLevel.h"

class CornerBlocks {
public:
    // A level-made block from file, anchored at its bottom-left corner, standing at corner.
    static hd::Sprite* add(CoreLevel& level, const char* file, hd::Size size, hd::Vec2 corner);
    // Still corner blocks in the order the hooks count them (BlockSpec::at is the corner).
    static void addAll(CoreLevel& level, const char* file, std::initializer_list<CoreLevel::BlockSpec> course);
};
