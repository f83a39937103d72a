/*
 * Keeps a tree of nodes, places each one in its parent's space and draws the tree back to front. A
 * node joins through insertChild, which sorts it among its siblings and, under a running parent,
 * enters it; entering resumes its actions and timers, leaving pauses them. Those are held by the
 * Director's action manager and scheduler, with the node as target. For drawing,
 * rememberStepTransforms must run before a step changes the nodes, so that visit can blend between
 * the remembered and the current transform.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace hd {
namespace {
// Shared by all nodes and only ever counted up, so a node taken out and added again counts as
// newly arrived.
unsigned long g_arrival = 0;

// Strict order on z, then arrival. Every insertion into children_ uses it, and visit relies on the
// result being sorted.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
    return a->arrivalOrder() < b->arrivalOrder();
}
}  // namespace

Node::Node() = default;

Node* Node::create() { return makeAutoreleased<Node>(); }

// Children lose only this node's reference: one retained elsewhere lives on without a parent. No
// onExit runs here, so the node takes itself off the Director's lists directly.
Node::~Node() {
    Director& d = Director::instance();
    if (screenAnchored_) d.removeScreenAnchored(this);
    d.actions().removeAllActionsFromTarget(this);
    d.scheduler().unscheduleAll(this);
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

// Applied to a point from right to left: anchor to origin, scale, rotate, then move. With size
// 100x40, anchor (0.5, 0.5) and position (200, 100), anchorPx is (50, 20) and the lower-left
// corner lands at (150, 80). With ignoreAnchor_ the position first becomes (250, 120), so the
// unscaled, unrotated corner lands at (200, 100), while scale and rotation still work around the
// anchor.
Affine Node::transformFor(Vec2 pos, float scaleX, float scaleY, float rotation) const {
    Vec2 anchorPx(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    if (ignoreAnchor_) pos += anchorPx;
    Affine m = Affine::translate(pos.x, pos.y);
    if (rotation != 0) m = m * Affine::rotateClockwise(rotation);
    if (scaleX != 1 || scaleY != 1) m = m * Affine::scale(scaleX, scaleY);
    if (anchorPx.x != 0 || anchorPx.y != 0) m = m * Affine::translate(-anchorPx.x, -anchorPx.y);
    return m;
}

Affine Node::nodeToParentTransform() const { return transformFor(position_, scaleX_, scaleY_, rotation_); }

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Each ancestor multiplies on the left, because its transform applies after those of the nodes
    // below it.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::isEffectivelyVisible() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- tree ----

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logLine("Node::addChild: no child given (a factory failed?); nothing added");
        return;
    }
    assert(child->parent_ == nullptr && "the node already has a parent; remove it first");
    assert(child != this);
    insertChild(child, z, tag);
}

// The arrival number must be taken before the search: being the highest, it puts the child after
// siblings of equal z. Into z values 0, 0, 5 a new 0 goes at index 2. onEnter comes last, when
// parent and list are already in place.
void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    auto at = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(at, child);
    if (running_) child->onEnter();
}

// A node that is not a child here is left alone. onExit and cleanup run while the child still has
// its parent, so overrides can reach it. Without cleanup its actions and timers stay, paused, for
// a later addChild.
void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
    // Our reference goes to the end of the frame, so whoever is walking the tree may finish.
    child->autorelease();
}

void Node::removeFromParent(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::removeAllChildren(bool cleanupChildren) {
    while (!children_.empty()) removeChild(children_.back(), cleanupChildren);
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanupChild);
}

// The list is sorted by z, so the first match in it need not be the first added; the arrival
// numbers decide.
Node* Node::getChildByTag(int tag) const {
    Node* found = nullptr;
    for (Node* c : children_)
        if (c->tag_ == tag && (!found || c->arrival_ < found->arrival_)) found = c;
    return found;
}

// The child keeps its arrival number, so among equals it returns to its old place rather than the
// end: the first of three siblings at z 0, moved to 1 and back, is first again. It neither exits
// nor enters.
void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->z_ = z;
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
}

// ---- running ----

void Node::onEnter() {
    // Set before the children enter, so a child added from an onEnter override is entered by
    // insertChild at once, and the loop below skips it.
    running_ = true;
    if (screenAnchored_) Director::instance().addScreenAnchored(this);
    hasStepBefore_ = false;  // where it was before entering is no place to sweep from
    resumeSchedulerAndActions();
    // Index loop: an onEnter override may add children, which enter through addChild.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onExit() {
    running_ = false;
    if (screenAnchored_) Director::instance().removeScreenAnchored(this);
    pauseSchedulerAndActions();
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : children_) c->cleanup();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node outside the running scene the action is added paused; onEnter resumes it.
    Director::instance().actions().addAction(action, this, !running_);
    return action;
}
void Node::stopAllActions() { Director::instance().actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::instance().actions().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::instance().actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return Director::instance().actions().getActionByTag(tag, this); }
int Node::numberOfRunningActions() const { return Director::instance().actions().numberOfRunningActions(this); }

// ---- scheduling ----

void Node::scheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    Director::instance().scheduler().scheduleUpdate(this, !running_);
}
void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    updateScheduled_ = false;
    Director::instance().scheduler().unscheduleUpdate(this);
}
void Node::schedule(const std::string& key, std::function<void(float)> fn, float interval) {
    Director::instance().scheduler().schedule(this, key, std::move(fn), interval, !running_);
}
void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() {
    // Without this reset a later scheduleUpdate would return early and update would not be
    // registered again.
    updateScheduled_ = false;
    Director::instance().scheduler().unscheduleAll(this);
}
void Node::pauseSchedulerAndActions() {
    Director::instance().actions().pauseTarget(this);
    Director::instance().scheduler().pauseTarget(this);
}
void Node::resumeSchedulerAndActions() {
    Director::instance().actions().resumeTarget(this);
    Director::instance().scheduler().resumeTarget(this);
}

// ---- drawing ----

namespace {
// Farther than this in one step (design units; a fifth of the screen's width, twelve thousand
// a second) is a jump to a new place, such as scenery wrapping around, not motion.
constexpr float kTeleportDistance = 192;
// A turn of more than this in one step is a reset of the angle, not a spin.
constexpr float kTeleportDegrees = 90;

float mix(float from, float to, float t) { return from + (to - from) * t; }
}  // namespace

void Node::rememberStepTransforms() {
    stepBeforePosition_ = position_;
    stepBeforeScaleX_ = scaleX_;
    stepBeforeScaleY_ = scaleY_;
    stepBeforeRotation_ = rotation_;
    hasStepBefore_ = true;
    for (Node* c : children_) c->rememberStepTransforms();
}

// Position, scale and rotation blend; anchor and size are the current ones. From x 100 to 110 at
// blend 0.25 the node is drawn at 102.5; from 100 to 300 the move of 200 exceeds the limit and it
// is drawn at 300. The axes are tested separately, so a step of (150, 150) still blends.
Affine Node::drawnToParentTransform(float blend) const {
    if (blend >= 1 || !hasStepBefore_) return nodeToParentTransform();
    Vec2 moved = position_ - stepBeforePosition_;
    if (std::abs(moved.x) > kTeleportDistance || std::abs(moved.y) > kTeleportDistance ||
        std::abs(rotation_ - stepBeforeRotation_) > kTeleportDegrees)
        return nodeToParentTransform();
    float t = std::max(blend, 0.f);
    Vec2 p(mix(stepBeforePosition_.x, position_.x, t), mix(stepBeforePosition_.y, position_.y, t));
    return transformFor(p, mix(stepBeforeScaleX_, scaleX_, t), mix(stepBeforeScaleY_, scaleY_, t),
                        mix(stepBeforeRotation_, rotation_, t));
}

// Every ancestor decides for itself whether to blend or jump, as it does in visit.
Affine Node::drawnToWorldTransform(float blend) const {
    Affine m = drawnToParentTransform(blend);
    for (const Node* p = parent_; p; p = p->parent_) m = p->drawnToParentTransform(blend) * m;
    return m;
}

// Children with negative z are drawn first, then the node itself, then the rest; the index carries
// over between the loops. The parent's opacity is not multiplied in, so fading a plain node leaves
// its children as they are. The hidden check comes before the push, keeping pushes and pops
// paired.
void Node::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    (void)parentOpacity;
    if (!visible_) return;
    Affine toWorld = parentToWorld * drawnToParentTransform(r.stepBlend());
    if (drawArea_ != DrawArea::Inherit) r.pushDrawArea(drawArea_ == DrawArea::Design);
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, toWorld, opacity_);
    draw(r, toWorld, opacity_);
    for (; i < children_.size(); ++i) children_[i]->visit(r, toWorld, opacity_);
    if (drawArea_ != DrawArea::Inherit) r.popDrawArea();
}

// The nearest setting wins: a Screen node inside a Design layer gives false.
bool Node::keptToDesign() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->drawArea_ != DrawArea::Inherit) return n->drawArea_ == DrawArea::Design;
    return false;
}

// Outside the running scene only the corner is stored, and onEnter registers the node. A running
// node that was already anchored is moved to the new corner's shift at once.
void Node::setScreenAnchor(Vec2 corner) {
    screenAnchor_ = corner;
    if (!screenAnchored_) {
        screenAnchored_ = true;
        if (running_) Director::instance().addScreenAnchored(this);
    } else if (running_) {
        applyScreenShift(Director::instance().screenShift(corner));
    }
}

// Adds only the difference, so other moves survive: at x 900 a shift of 60 gives 960, and a later
// shift of 40 gives 940. The shift outlasts onExit, so entering again does not add it twice.
void Node::applyScreenShift(Vec2 shift) {
    if (shift.x == screenShift_.x && shift.y == screenShift_.y) return;
    setPosition(position_ + Vec2(shift.x - screenShift_.x, shift.y - screenShift_.y));
    screenShift_ = shift;
}

}  // namespace hd
