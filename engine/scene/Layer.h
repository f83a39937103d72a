// Scene, Layer: full-screen nodes. A layer can take one-touch input and the Back key while it is
// part of the running scene.
#pragma once

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace hd {

class Scene : public Node {
public:
    static Scene* create();
    const char* kindName() const override { return "Scene"; }
    // The class of the first layer in it, as the simulator reports it ("GameScene").
    virtual std::string sceneClassName() const;

public:  // constructed through the factories; public so makeAutoreleased can reach it
    Scene();

protected:
};

class Layer : public Node, public TouchHandler {
public:
    static Layer* create();
    ~Layer() override;
    // Builds the layer; a subclass's init calls this first and fails if it fails.
    virtual bool init();

    // One-touch input with a priority; registered while the layer is in the running scene.
    void setTouchEnabled(bool on, int priority = 0, bool swallows = true);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Asks for the Back key while in the running scene.
    void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
    bool isKeypadEnabled() const { return keypadEnabled_; }
    // Called when the Back key is pressed and this layer is part of the running scene.
    virtual void keyBackClicked() {}

    bool touchBegan(const Touch& t) override { (void)t; return false; }

    void onEnter() override;
    void onExit() override;
    const char* kindName() const override { return "Layer"; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    Layer();

protected:

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    int touchPriority_ = 0;
    bool touchSwallows_ = true;
};

// new T, init(), autorelease: the factory form every layer uses; null when init fails.
template <class T>
T* createLayer() {
    T* t = new T();
    if (!t->init()) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

// A new scene with the layer as its only child; an empty scene when the layer failed to build.
Scene* sceneWithLayer(Layer* layer);

}  // namespace hd
