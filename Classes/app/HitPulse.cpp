/*
 * Asks the effects switch at every hit before vibrating.
 */
#include "app/HitPulse.h"

#include "app/GameSound.h"
#include "engine/platform/Haptics.h"

void hitPulse() {
    if (GameSound::sharedGameSound()->effectsOn()) hd::Haptics::current()->vibrate(kHitPulseMs);
}
