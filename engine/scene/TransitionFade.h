// The plain fade through black between two scenes: the old scene darkens for the first half, the
// new one appears from black in the second. Input is ignored while it plays.
#pragma once

#include "engine/scene/Layer.h"

namespace hd {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* in, Scene* out);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) override;
    void cleanup() override;
    // The two scenes it shows are not its children.
    void rememberStepTransforms() override;
    std::string sceneClassName() const override { return "Transition"; }
    const char* kindName() const override { return "Transition"; }
    Scene* inScene() const { return in_; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    TransitionFade() = default;

protected:

private:
    float duration_ = 0.5f;
    double elapsed_ = 0;
    bool finished_ = false;
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
};

}  // namespace hd
