/*
 * Runs one-shot actions: the first step after a start sets a flag and calls the subclass's
 * execute(), and later steps do nothing until startWithTarget clears the flag. The objects from
 * create() are autoreleased, so a caller that wants to keep one must retain it.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace hd {

void InstantAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

float InstantAction::step(float dt) {
    if (!done_) {
        // Set before execute(), which may stop this action, so isDone() is already true while the
        // work runs.
        done_ = true;
        execute();
    }
    return dt;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    a->autorelease();
    return a;
}

void CallFunc::execute() {
    if (fn_) fn_();
}

RemoveSelf* RemoveSelf::create() {
    auto* a = new RemoveSelf();
    a->autorelease();
    return a;
}

void RemoveSelf::execute() {
    if (target_) target_->removeFromParent(true);
}

Show* Show::create() {
    auto* a = new Show();
    a->autorelease();
    return a;
}

void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    auto* a = new Hide();
    a->autorelease();
    return a;
}

void Hide::execute() {
    if (target_) target_->setVisible(false);
}

Place* Place::create(Vec2 position) {
    auto* a = new Place();
    a->position_ = position;
    a->autorelease();
    return a;
}

void Place::execute() {
    if (target_) target_->setPosition(position_);
}

}  // namespace hd
