#pragma once

#include "level/CoreLevel.h"

class stage2 : public CoreLevel {
public:
    static stage2* create() { return hd::createLayer<stage2>(); }
    bool init() override;
};
