/*
 * A level whose init() builds the course and whose checkStar() later changes it.
 */
#pragma once

#include "level/CoreLevel.h"

class stage8 : public CoreLevel {
public:
    static stage8* create() { return hd::createLayer<stage8>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
    void checkStar() override;
};
