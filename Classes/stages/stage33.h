/*
 * A level set up in init alone, which raises no hook for its moving parts.
 */
#pragma once

#include "level/CoreLevel.h"

class stage33 : public CoreLevel {
public:
    static stage33* create() { return hd::createLayer<stage33>(); }
    static hd::Scene* scene() { return hd::sceneWithLayer(create()); }
    bool init() override;
};
