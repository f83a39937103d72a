#pragma once

#include "level/CoreLevel.h"

class stage3 : public CoreLevel {
public:
    static stage3* create() { return hd::createLayer<stage3>(); }
    bool init() override;
};
