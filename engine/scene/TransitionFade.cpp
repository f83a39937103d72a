#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace hd {

TransitionFade* TransitionFade::create(float duration, Scene* in, Scene* out) {
    auto* t = makeAutoreleased<TransitionFade>();
    t->duration_ = duration;
    t->in_ = in;
    t->out_ = out;
    return t;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    // The new scene starts living at once; the old one was frozen by the director.
    if (in_ && !in_->isRunning()) in_->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    Scene::onExit();
    // Replaced before it finished: the new scene it was showing goes with it.
    if (!finished_ && in_ && in_->isRunning()) {
        in_->onExit();
        in_->cleanup();
    }
}

void TransitionFade::cleanup() {
    unscheduleUpdate();
    Scene::cleanup();
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The small slack keeps rounding in the summed steps from costing one more frame.
    if (elapsed_ >= duration_ - 1e-6) {
        // Set before the call so that an onExit that follows from it leaves the new scene running.
        finished_ = true;
        Director::instance().finishTransition(this);
    }
}

void TransitionFade::rememberStepTransforms() {
    Scene::rememberStepTransforms();
    if (out_) out_->rememberStepTransforms();
    if (in_) in_->rememberStepTransforms();
}

void TransitionFade::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    double half = duration_ / 2;
    bool firstHalf = elapsed_ < half;
    Scene* shown = firstHalf ? out_.get() : in_.get();
    if (shown) shown->visit(r, parentToWorld, parentOpacity);
    double f = firstHalf ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    auto alpha = static_cast<uint8_t>(std::clamp(f, 0.0, 1.0) * 255.0 + 0.5);
    // The whole screen fades, its sides beyond the design screen too.
    r.fillRect(r.visibleArea(), Color3B{0, 0, 0}, alpha);
}

}  // namespace hd
