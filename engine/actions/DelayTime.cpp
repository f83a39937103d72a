/*
 * Builds an autoreleased wait whose timing comes entirely from IntervalAction.
 */
#include "engine/actions/DelayTime.h"

namespace hd {

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    a->autorelease();
    return a;
}

}  // namespace hd
