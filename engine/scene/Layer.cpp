/*
 * Builds scenes and layers at the design size and ties a layer's touch and Back key handling to
 * its time in the running scene: onEnter registers it with the Director, and onExit and the
 * destructor take it out again.
 */
#include "engine/scene/Layer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/scene/Director.h"

namespace hd {

Scene::Scene() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

Scene* sceneWithLayer(Layer* layer) {
    Scene* s = Scene::create();
    if (layer) s->addChild(layer);
    return s;
}

std::string Scene::sceneClassName() const {
    for (Node* c : getChildren()) {
        if (auto* layer = dynamic_cast<Layer*>(c)) {
            // For a plain Layer the demangled name is "hd::Layer", and the part after the last
            // "::" is returned. If demangling fails, the mangled name is used instead.
            const char* mangled = typeid(*layer).name();
            int status = 0;
            char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
            std::string name = status == 0 && plain ? plain : mangled;
            std::free(plain);
            if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
            return name;
        }
    }
    return "Scene";
}

Layer::Layer() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

Layer::~Layer() {
    Director::instance().touches().removeHandler(this);
    Director::instance().unregisterBackKey(this);
}

Layer* Layer::create() { return createLayer<Layer>(); }

bool Layer::init() { return true; }

void Layer::setTouchEnabled(bool on, int priority, bool swallows) {
    touchEnabled_ = on;
    touchPriority_ = priority;
    touchSwallows_ = swallows;
    auto& touches = Director::instance().touches();
    // A running layer is taken out and added again so that the new priority counts; otherwise
    // onEnter registers it with the stored values.
    if (isRunning()) {
        touches.removeHandler(this);
        if (on) touches.addHandler(this, priority, swallows);
    }
}

void Layer::onEnter() {
    Node::onEnter();
    if (touchEnabled_) Director::instance().touches().addHandler(this, touchPriority_, touchSwallows_);
    // The keypad flag is read on entering, so setting it on a running layer changes nothing until
    // it enters again.
    if (keypadEnabled_) Director::instance().registerBackKey(this);
}

void Layer::onExit() {
    Director::instance().touches().removeHandler(this);
    Director::instance().unregisterBackKey(this);
    Node::onExit();
}

}  // namespace hd
