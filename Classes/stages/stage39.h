/*
 * A level whose slabs and alien are all set going in init, its only override.
 */
#pragma once

#include "level/CoreLevel.h"

class stage39 : public CoreLevel {
public:
    static stage39* create() { return hd::createLayer<stage39>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
