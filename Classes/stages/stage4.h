#pragma once

#include "level/CoreLevel.h"

class stage4 : public CoreLevel {
public:
    static stage4* create() { return hd::createLayer<stage4>(); }
    bool init() override;
};
