#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace hd {
namespace {
unsigned long g_arrival = 0;

bool drawsBefore(const Node* a, const Node* b) {
    if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
    return a->arrivalOrder() < b->arrivalOrder();
}
}  // namespace

Node::Node() = default;

Node* Node::create() { return makeAutoreleased<Node>(); }

Node::~Node() {
    Director& d = Director::instance();
    d.actions().removeAllActionsFromTarget(this);
    d.scheduler().unscheduleAll(this);
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

Affine Node::nodeToParentTransform() const {
    Vec2 anchorPx(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pos = position_;
    if (ignoreAnchor_) pos += anchorPx;
    Affine m = Affine::translate(pos.x, pos.y);
    if (rotation_ != 0) m = m * Affine::rotateClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) m = m * Affine::scale(scaleX_, scaleY_);
    if (anchorPx.x != 0 || anchorPx.y != 0) m = m * Affine::translate(-anchorPx.x, -anchorPx.y);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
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

Node* Node::getChildByTag(int tag) const {
    Node* found = nullptr;
    for (Node* c : children_)
        if (c->tag_ == tag && (!found || c->arrival_ < found->arrival_)) found = c;
    return found;
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->z_ = z;
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
}

// ---- running ----

void Node::onEnter() {
    running_ = true;
    resumeSchedulerAndActions();
    // Index loop: an onEnter override may add children, which enter through addChild.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onExit() {
    running_ = false;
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

void Node::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    (void)parentOpacity;
    if (!visible_) return;
    Affine toWorld = parentToWorld * nodeToParentTransform();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, toWorld, opacity_);
    draw(r, toWorld, opacity_);
    for (; i < children_.size(); ++i) children_[i]->visit(r, toWorld, opacity_);
}

}  // namespace hd
