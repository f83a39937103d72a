/*
 * Fades a node's opacity in a straight line from its value at the start to to_, which FadeIn
 * presets to 255 and FadeOut to 0.
 */
#include "engine/actions/FadeActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace hd {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    a->autorelease();
    return a;
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read at the start, not in create(), so a fade inside a sequence begins from what earlier
    // steps left.
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    const float o = static_cast<float>(start_) + (static_cast<float>(to_) - static_cast<float>(start_)) * t;
    // Rounds to the nearest level: from 0 to 255, t = 0.5 gives 127.5 and writes 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(o)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->to_ = 255;
    a->autorelease();
    return a;
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    a->autorelease();
    return a;
}

}  // namespace hd
