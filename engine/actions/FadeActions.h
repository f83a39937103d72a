// Opacity changes over a duration, from the opacity found at the start.
#pragma once

#include <cstdint>

#include "engine/actions/Action.h"

namespace hd {

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    uint8_t start_ = 255;
    uint8_t to_ = 255;
};

// To fully opaque, from wherever the opacity is (callers set 0 first for a fade from nothing).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    FadeIn() = default;
};

// To fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    FadeOut() = default;
};

}  // namespace hd
