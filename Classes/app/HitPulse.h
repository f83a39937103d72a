// The short vibration a player feels at a death in a level and at each hit in the survival run.
// It belongs with the sound effects: the effects switch off means no pulse either.
#pragma once

constexpr int kHitPulseMs = 150;  // felt, but over before the hero is back on his feet

// One pulse through the host's haptics, when the effects switch is on.
void hitPulse();
