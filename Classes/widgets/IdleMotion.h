// The movement that only decorates: menus' bobbing and breathing, the HUD's shake, sparkles.
// A player who asks for less motion (the store's "reduceMotion", or the system's or browser's
// own preference, which the host passes on) gets it calm: the same actions and particles run,
// so nothing of play or of the random streams changes, but nothing moves or sparkles.
#pragma once

namespace hd {
class Action;
class Node;
}  // namespace hd

namespace idle {

// Whether decorations are calmed now: the player's setting or the system's preference.
bool calm();
// The player's setting, kept in the store under "reduceMotion" (1 on, 0 off; anything else
// reads as off).
void setReduceMotion(bool on);
bool reduceMotionSet();
// What the host read from the system or the browser (not stored: it follows the device).
void setSystemAsksLessMotion(bool asks);

// Up and down by `distance`, each way in `seconds`, forever; still when calm.
hd::Action* bobbing(float distance, float seconds);
// To `scale` and back, each way in `seconds`, forever; the same size throughout when calm.
hd::Action* breathing(float scale, float seconds);
// A node that only sparkles: hidden when calm.
void decoration(hd::Node* node);

}  // namespace idle
