// The endless scenery behind the survival run: three bands (sky, middle, ground), each two copies
// of one 960-wide picture side by side, sliding left at their own rates. A copy that has left the
// screen on the left moves to the right end of its band. The run steps it; it never moves itself.
#pragma once

#include "engine/scene/Layer.h"

namespace hd {
class Sprite;
}

class SurviceBackground : public hd::Layer {
public:
    static constexpr float kWidth = 960;  // one picture; a band is two of them

    static SurviceBackground* create() { return hd::createLayer<SurviceBackground>(); }
    bool init() override;

    // Slides the bands by the hero's move this frame, negated (old x - new x).
    void updatePos(float dx);
    // Moves copies that left the screen to the end of their band; dt is not used.
    void update(float dt) override;

    // Not owning: the layer's children.
    hd::Sprite* skyA = nullptr;
    hd::Sprite* skyB = nullptr;
    hd::Sprite* middleA = nullptr;
    hd::Sprite* middleB = nullptr;
    hd::Sprite* groundA = nullptr;
    hd::Sprite* groundB = nullptr;
};
