/*
 * Runs the game's frame loop over a stack of scenes, with one overlay drawn above them. Once a
 * first scene runs, a scene change is only noted in next_ and pending_, and step() applies it
 * before anything else moves, so a scene is never torn down by its own action or timer. The stack
 * owns the scenes, while running_ is a plain pointer to the one on show. Surface size, design size
 * and insets together give the visible and safe rectangles, which place touches and
 * screen-anchored nodes. Touches and the back key are held off while a fade runs.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionFade.h"

namespace hd {

Director& Director::instance() {
    static Director d;
    return d;
}

Director::Director() = default;
// Scenes go first: their nodes unregister from the members below as they die.
Director::~Director() { reset(); }

// Backend, sizes and insets stay as they are, so a new scene can be run straight afterwards.
void Director::reset() {
    touches_.cancelAll();
    next_.reset();
    pending_ = Pending::None;
    // Top scene first. The local reference keeps a scene alive through its own exit and cleanup
    // after the stack has let go of it. Scenes covered by a push have already had onExit, hence
    // the isRunning test.
    while (!stack_.empty()) {
        RefPtr<Scene> s = stack_.back();
        stack_.pop_back();
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
    running_ = nullptr;
    setOverlay(nullptr);
    // Drained before the observers are cleared, so objects dying here can still take themselves
    // off the lists.
    ReleasePool::instance().drain();
    ended_ = false;
    animating_ = true;
    frames_ = 0;
    time_ = 0;
    observers_.clear();
}

void Director::setBackend(Backend* b) {
    backend_ = b;
    // With no backend there is no renderer: render() then does nothing, while step() works as
    // usual.
    renderer_ = b ? std::make_unique<Renderer>(*b) : nullptr;
}

void Director::setDesignResolution(Size design, int policy) {
    (void)policy;  // showing the design screen whole is the only policy the game uses
    design_ = design;
    shiftScreenAnchored();
}

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    shiftScreenAnchored();
}

// The design screen is centred and only the longer way grows. Design 960 x 640 on a 1280 x 640
// surface: wide 819200 beats high 614400, so the width is 819200 / 640 = 1280 and x starts at (960
// - 1280) / 2 = -160. An empty surface or design gives the plain design rectangle, which also
// avoids dividing by zero.
Rect Director::visibleRectFor(Size surface, Size design) {
    Rect r(0, 0, design.width, design.height);
    if (surface.width <= 0 || surface.height <= 0 || design.width <= 0 || design.height <= 0) return r;
    // Compared as products, so a surface of the design's own aspect gives the design screen
    // exactly and every picture stays as it was drawn before there were sides to show.
    const double wide = static_cast<double>(surface.width) * design.height;
    const double high = static_cast<double>(surface.height) * design.width;
    if (wide > high) {
        r.size.width = static_cast<float>(wide / surface.height);
        r.origin.x = (design.width - r.size.width) / 2;
    } else if (high > wide) {
        r.size.height = static_cast<float>(high / surface.width);
        r.origin.y = (design.height - r.size.height) / 2;
    }
    return r;
}

// Surface y runs down and design y runs up, hence the subtraction from maxY. On that 1280 x 640
// surface, pixel (0, 0) becomes (-160, 640).
Vec2 Director::surfaceToDesign(Vec2 px) const {
    const Rect v = visibleRect();
    float sx = frameSize_.width > 0 ? v.size.width / frameSize_.width : 1;
    float sy = frameSize_.height > 0 ? v.size.height / frameSize_.height : 1;
    // At the design's aspect the origin is 0 and this is the plain stretch it always was.
    return {v.origin.x + px.x * sx, v.maxY() - px.y * sy};
}

void Director::setSafeAreaInsets(float left, float top, float right, float bottom) {
    auto clean = [](float f) { return f > 0 && f < 1e6f ? f : 0.f; };  // NaN and nonsense give none
    insetLeft_ = clean(left), insetTop_ = clean(top), insetRight_ = clean(right), insetBottom_ = clean(bottom);
    shiftScreenAnchored();
}

Rect Director::safeRect() const {
    const Rect v = visibleRect();
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return v;
    // Insets come in surface pixels and are turned into design units here.
    const float ux = v.size.width / frameSize_.width, uy = v.size.height / frameSize_.height;
    // Insets wider than half the screen are ignored rather than turning the rectangle inside out.
    float l = insetLeft_ * ux, r = insetRight_ * ux, t = insetTop_ * uy, b = insetBottom_ * uy;
    if (l + r >= v.size.width / 2) l = r = 0;
    if (t + b >= v.size.height / 2) t = b = 0;
    return Rect(v.minX() + l, v.minY() + b, v.size.width - l - r, v.size.height - t - b);
}

// A corner of 0 follows the low edge, 1 the high edge, 0.5 their middle. Design width 960, visible
// from -160 to 1120, left inset 40 units: the moves are -120, 160 and 20.
Vec2 Director::screenShift(Vec2 corner) const {
    const Rect s = safeRect();
    // Each axis: the move of the screen's low edge, of its high edge, or of their middle.
    auto along = [](float lowMove, float highMove, float at) { return lowMove + (highMove - lowMove) * at; };
    return {along(s.minX(), s.maxX() - design_.width, corner.x), along(s.minY(), s.maxY() - design_.height, corner.y)};
}

void Director::addScreenAnchored(Node* n) {
    // Adding a node again does not list it twice, but does apply its shift afresh. The list holds
    // plain pointers, so a node has to be removed before it dies.
    if (std::find(screenAnchored_.begin(), screenAnchored_.end(), n) == screenAnchored_.end())
        screenAnchored_.push_back(n);
    n->applyScreenShift(screenShift(n->screenAnchor()));
}

void Director::removeScreenAnchored(Node* n) {
    screenAnchored_.erase(std::remove(screenAnchored_.begin(), screenAnchored_.end(), n), screenAnchored_.end());
}

void Director::shiftScreenAnchored() {
    // Walks the live list, so applyScreenShift must not add or remove anchored nodes.
    for (Node* n : screenAnchored_) n->applyScreenShift(screenShift(n->screenAnchor()));
}

namespace {
// Design units per surface pixel, the larger of the two ways (they differ only in a stretch).
float unitsPerPixel(Size design, Size frame) {
    float sx = frame.width > 0 ? design.width / frame.width : 1;
    float sy = frame.height > 0 ? design.height / frame.height : 1;
    // On a surface wider than the design the height ratio is the larger, and it is the scale
    // visibleRectFor really shows; on a taller one it is the width ratio. For 960 x 640 on 1920 x
    // 960: 0.5 and 0.667, giving 0.667.
    return std::max(sx, sy);
}
}  // namespace

float Director::smallestTouchTarget() const { return touchTargetPixels_ * unitsPerPixel(design_, frameSize_); }
float Director::touchSlack() const { return touchSlackPixels_ * unitsPerPixel(design_, frameSize_); }

// ---- scenes ----

void Director::runWithScene(Scene* s) {
    if (!s) {
        logLine("Director::runWithScene: no scene given (its factory failed?)");
        return;
    }
    if (running_) {
        replaceScene(s);
        return;
    }
    // The first scene enters at once instead of waiting for a step, as there is nothing to take
    // down.
    stack_.emplace_back(s);
    setRunning(s);
    s->onEnter();
}

void Director::replaceScene(Scene* s) {
    if (!s) {
        logLine("Director::replaceScene: no scene given (its factory failed?); the running scene stays");
        return;
    }
    // There is one slot for a change: a later request before the next step overwrites this one.
    next_ = s;
    pending_ = Pending::Replace;
}

void Director::replaceSceneWithFade(Scene* s, float duration) {
    if (!s) {
        logLine("Director::replaceSceneWithFade: no scene given (its factory failed?); the running scene stays");
        return;
    }
    replaceScene(TransitionFade::create(duration, s, running_));
}

void Director::pushScene(Scene* s) {
    if (!s) {
        logLine("Director::pushScene: no scene given (its factory failed?)");
        return;
    }
    next_ = s;
    pending_ = Pending::Push;
}

void Director::popScene() {
    next_.reset();
    pending_ = Pending::Pop;
}

void Director::end() {
    ended_ = true;
}

bool Director::inTransition() const {
    return dynamic_cast<TransitionFade*>(running_) != nullptr;
}

void Director::finishTransition(TransitionFade* t) {
    // A fade that has itself been replaced meanwhile must not bring its scene back.
    if (running_ != t) return;
    next_ = t->inScene();
    pending_ = Pending::FinishTransition;
}

void Director::setRunning(Scene* s) {
    running_ = s;
}

void Director::applyPendingScene() {
    // Emptied before any scene code runs, so a change asked for in onEnter or onExit is kept for
    // the next step instead of being wiped.
    Pending what = std::exchange(pending_, Pending::None);
    RefPtr<Scene> next = std::move(next_);
    next_.reset();
    switch (what) {
        case Pending::None:
            return;
        case Pending::Push:
            touches_.cancelAll();
            if (running_) running_->onExit();  // frozen, kept as it is
            stack_.push_back(next);
            setRunning(next);
            next->onEnter();
            return;
        case Pending::Pop: {
            if (stack_.empty()) return;
            touches_.cancelAll();
            RefPtr<Scene> top = stack_.back();
            stack_.pop_back();
            if (top->isRunning()) top->onExit();
            top->cleanup();
            // Popping the last scene ends the game: later steps return at once.
            if (stack_.empty()) {
                running_ = nullptr;
                end();
                return;
            }
            setRunning(stack_.back());
            running_->onEnter();
            return;
        }
        case Pending::Replace: {
            touches_.cancelAll();
            // The fade keeps the old scene to draw it; everything else beneath goes.
            std::vector<RefPtr<Scene>> old;
            // Taking the whole stack also drops scenes beneath the running one. The local list
            // keeps them alive until the new scene has entered, so running_ stays valid while they
            // exit.
            old.swap(stack_);
            for (auto it = old.rbegin(); it != old.rend(); ++it) {
                if ((*it)->isRunning()) (*it)->onExit();
                (*it)->cleanup();
            }
            stack_.push_back(next);
            setRunning(next);
            next->onEnter();
            return;
        }
        case Pending::FinishTransition: {
            RefPtr<Scene> transition = stack_.empty() ? nullptr : stack_.back();
            if (!stack_.empty()) stack_.pop_back();
            // The qualified call runs Node's own onExit whatever the fade overrides.
            if (transition) {
                // The new scene is already running inside the fade; only the fade itself leaves.
                transition->Node::onExit();
                transition->cleanup();
            }
            stack_.push_back(next);
            setRunning(next);
            // Entering a scene that already runs would start it twice.
            if (!next->isRunning()) next->onEnter();
            return;
        }
    }
}

// ---- frame loop ----

void Director::step(float dt) {
    if (ended_ || !animating_) return;
    applyPendingScene();
    // What this step changes is drawn from where the last one left it.
    if (running_) running_->rememberStepTransforms();
    if (overlay_) overlay_->rememberStepTransforms();
    ++frames_;
    time_ += dt;
    // Actions move before timers fire, so a timer sees this step's positions.
    actions_.update(dt);
    scheduler_.update(dt);
    // Last, so an autoreleased object made during the step lives until its end.
    ReleasePool::instance().drain();
}

void Director::render(float stepBlend) {
    if (!renderer_) return;
    renderer_->setStepBlend(stepBlend);
    renderer_->beginFrame();
    if (running_) running_->visit(*renderer_, Affine{}, 255);
    // Drawn after the scene, so it lies on top.
    if (overlay_) overlay_->visit(*renderer_, Affine{}, 255);
    renderer_->endFrame();
}

void Director::setOverlay(Node* overlay) {
    if (overlay_.get() == overlay) return;
    if (overlay_) {
        overlay_->onExit();
        overlay_->cleanup();
    }
    overlay_ = overlay;
    if (overlay_) overlay_->onEnter();  // its timers and actions run from the next step
}

// ---- input ----

void Director::touchBegan(TouchId id, Vec2 p) {
    // A new touch is also refused while a change is waiting, since its scene is about to leave.
    // Touches already down go on until the change cancels them.
    if (ended_ || inTransition() || pending_ != Pending::None) return;
    touches_.began(id, p);
}
void Director::touchMoved(TouchId id, Vec2 p) {
    if (ended_ || inTransition()) return;
    touches_.moved(id, p);
}
void Director::touchEnded(TouchId id, Vec2 p) {
    if (ended_) return;
    if (inTransition()) {
        // Cancelled rather than ended, so lifting a finger during a fade does not count as a tap.
        touches_.cancel(id);
        return;
    }
    touches_.ended(id, p);
}

void Director::touchCancelled() { touches_.cancelAll(); }
void Director::touchCancelled(TouchId id) { touches_.cancel(id); }

void Director::backKey() {
    if (ended_ || inTransition() || pending_ != Pending::None) return;
    // A handler may register or unregister layers, so the loop walks a copy, skips layers that
    // have left the real list, and holds each one through its call.
    auto layers = backKeyLayers_;
    for (Layer* l : layers) {
        if (std::find(backKeyLayers_.begin(), backKeyLayers_.end(), l) == backKeyLayers_.end()) continue;
        RefPtr<Layer> keep(l);
        l->keyBackClicked();
    }
}

void Director::registerBackKey(Layer* l) {
    if (std::find(backKeyLayers_.begin(), backKeyLayers_.end(), l) == backKeyLayers_.end())
        backKeyLayers_.push_back(l);
}

void Director::unregisterBackKey(Layer* l) {
    backKeyLayers_.erase(std::remove(backKeyLayers_.begin(), backKeyLayers_.end(), l), backKeyLayers_.end());
}

// ---- notifications ----

void Director::addObserver(const void* owner, const std::string& name, std::function<void()> fn) {
    // The same owner and name added twice is called twice; removeObserver drops all of an owner's
    // entries.
    observers_.push_back({owner, name, std::move(fn)});
}

void Director::removeObserver(const void* owner) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [owner](const Observer& o) { return o.owner == owner; }),
                     observers_.end());
}

void Director::postNotification(const std::string& name) {
    // Callbacks run at once, in the order they were added. An observer added by one of them is
    // first called by the next post.
    auto copy = observers_;
    for (auto& o : copy)
        if (o.name == name) o.fn();
}

}  // namespace hd
