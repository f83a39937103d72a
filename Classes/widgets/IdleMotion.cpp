/*
 * Builds the endless decorative actions and hides sparkling nodes, calmed when either the stored
 * setting or the host's flag asks for it. The choice is made when an action is built or a node is
 * handed in, so a later change leaves those as they are.
 */
#include "widgets/IdleMotion.h"

#include "engine/actions/Actions.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Node.h"

using namespace hd;

namespace idle {

namespace {
constexpr const char* kKey = "reduceMotion";
bool systemAsks = false;
}  // namespace

bool reduceMotionSet() { return SettingsStore::instance().getIntegerForKey(kKey, 0) == 1; }

void setReduceMotion(bool on) {
    SettingsStore::instance().setIntegerForKey(kKey, on ? 1 : 0);
    SettingsStore::instance().flush();
}

void setSystemAsksLessMotion(bool asks) { systemAsks = asks; }

bool calm() { return systemAsks || reduceMotionSet(); }

Action* bobbing(float distance, float seconds) {
    // Calm zeroes the distance but keeps both timed moves.
    const float d = calm() ? 0.f : distance;
    return RepeatForever::create(Sequence::create(MoveBy::create(seconds, Vec2(0, -d)), MoveBy::create(seconds, Vec2(0, d))));
}

Action* breathing(float scale, float seconds) {
    return RepeatForever::create(Sequence::create(ScaleTo::create(seconds, calm() ? 1.f : scale), ScaleTo::create(seconds, 1.f)));
}

void decoration(Node* node) {
    if (node && calm()) node->setVisible(false);
}

}  // namespace idle
