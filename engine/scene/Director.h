// The director runs one scene at a time and owns the frame: step() advances the game by dt,
// render() draws it. Scene changes asked for during a step take effect before the next one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/input/TouchDispatcher.h"

namespace hd {

class Backend;
class Layer;
class Node;
class Renderer;
class Scene;

class Director {
public:
    static Director& instance();
    // Drops every scene and handler and resets the clock: a fresh engine, for tests and hosts.
    void reset();

    // ---- screen ----
    void setBackend(Backend* b);
    Backend* backend() const { return backend_; }
    void setFrameSize(Size pixels);
    Size frameSize() const { return frameSize_; }
    // The design screen is shown whole at one scale each way. On a 3:2 surface it fills the
    // surface exactly; on a wider (taller) one its height (width) fills it, and the surface shows
    // more of the design plane on both sides: see visibleRect.
    void setDesignResolution(Size design, int policy);
    Size getWinSize() const { return design_; }
    Vec2 surfaceToDesign(Vec2 pixelsFromTopLeft) const;
    // The part of the design plane the surface shows, in design units: the design screen itself
    // on a surface of its aspect, else reaching out beyond it evenly on the two long sides.
    Rect visibleRect() const { return visibleRectFor(frameSize_, design_); }
    static Rect visibleRectFor(Size surface, Size design);
    // What the screen keeps for itself at its edges (a notch, rounded corners, a home bar), in
    // surface pixels: corner buttons stay inside. None unless the host says.
    void setSafeAreaInsets(float left, float top, float right, float bottom);
    // The visible rectangle less the insets, in design units.
    Rect safeRect() const;
    // How far a node anchored at `corner` of the screen (0, 0.5 or 1 on each axis: left, middle,
    // right; bottom, middle, top) sits from where the design screen puts it.
    Vec2 screenShift(Vec2 corner) const;
    // Nodes anchored to the screen's corners (Node::setScreenAnchor) while they are on the stage:
    // they follow the visible rectangle when the surface changes.
    void addScreenAnchored(Node* n);
    void removeScreenAnchored(Node* n);
    // The smallest button a finger can hit, in surface pixels (the page's CSS pixels, a window's
    // pixels): every button takes touches on at least this square around its picture.
    void setSmallestTouchTarget(float surfacePixels) { touchTargetPixels_ = surfacePixels; }
    // The same in design units at the surface's present size: it grows as the surface shrinks.
    float smallestTouchTarget() const;
    // How far beside its picture a button still takes a touch, for a finger that slips: in
    // surface pixels, and in design units at the present size.
    void setTouchSlack(float surfacePixels) { touchSlackPixels_ = surfacePixels; }
    float touchSlack() const;
    void setDisplayStats(bool on) { displayStats_ = on; }

    // ---- scenes ----
    void runWithScene(Scene* s);
    // Replaces the running scene and every frozen scene beneath it: nothing piles up under a
    // scene that was reached from a pushed one.
    void replaceScene(Scene* s);
    // The plain fade through black; input is ignored while it plays.
    void replaceSceneWithFade(Scene* s, float duration = 0.5f);
    // The pushed scene runs; the one beneath is frozen (no steps, actions or touches) until popped.
    void pushScene(Scene* s);
    void popScene();
    void end();
    Scene* runningScene() const { return running_; }
    bool isEnded() const { return ended_; }
    bool inTransition() const;
    // Called by a fade when it has played: its new scene becomes the running one.
    void finishTransition(class TransitionFade* t);
    // A node drawn over whatever scene runs (and over a fade), stepped with the game and never
    // touched: notices the game gives whatever the screen. Kept until replaced or reset().
    void setOverlay(Node* overlay);
    Node* overlay() const { return overlay_.get(); }
    int sceneStackDepth() const { return static_cast<int>(stack_.size()); }
    // A replace, push or pop asked for this frame that has not taken effect yet.
    bool hasPendingSceneChange() const { return pending_ != Pending::None; }
    // Applies a scene change asked for outside a step at once (tools that start a scene by
    // hand and want its first frame to be the next step).
    void applyPendingSceneChange() { applyPendingScene(); }

    // ---- frame loop ----
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One fixed step of the game; does nothing while the loop is stopped or after end().
    void step(float dt);
    // Draws the running scene. `stepBlend` is where the frame falls between the last two steps
    // (see Renderer::setStepBlend); 1, the last step as it is, for pictures and tools.
    void render(float stepBlend = 1);
    uint64_t frameCount() const { return frames_; }
    double gameTime() const { return time_; }

    // ---- input ----
    TouchDispatcher& touches() { return touches_; }
    void touchBegan(Vec2 design) { touchBegan(kPrimaryTouch, design); }
    void touchMoved(Vec2 design) { touchMoved(kPrimaryTouch, design); }
    void touchEnded(Vec2 design) { touchEnded(kPrimaryTouch, design); }
    // Touches of hosts with several fingers, each named by the host (see TouchDispatcher).
    void touchBegan(TouchId id, Vec2 design);
    void touchMoved(TouchId id, Vec2 design);
    void touchEnded(TouchId id, Vec2 design);
    // The system took the touch away (a gesture, a call): whatever it pressed is let go without
    // being activated.
    void touchCancelled();
    void touchCancelled(TouchId id);
    void backKey();
    void registerBackKey(Layer* l);
    void unregisterBackKey(Layer* l);

    ActionManager& actions() { return actions_; }
    Scheduler& scheduler() { return scheduler_; }
    Renderer* renderer() const { return renderer_.get(); }

    // Engine notifications: named events with observers (e.g. "event_come_to_foreground").
    void addObserver(const void* owner, const std::string& name, std::function<void()> fn);
    void removeObserver(const void* owner);
    void postNotification(const std::string& name);

    ~Director();

private:
    Director();
    void applyPendingScene();
    void setRunning(Scene* s);

    Backend* backend_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Size frameSize_{960, 640};
    Size design_{960, 640};
    float insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
    std::vector<Node*> screenAnchored_;
    void shiftScreenAnchored();
    float touchTargetPixels_ = 48;  // a thumb's width, as phone guidelines give it
    float touchSlackPixels_ = 12;   // a quarter of it
    bool displayStats_ = false;

    Scene* running_ = nullptr;
    std::vector<RefPtr<Scene>> stack_;
    enum class Pending { None, Replace, Push, Pop, FinishTransition };
    Pending pending_ = Pending::None;
    RefPtr<Scene> next_;
    RefPtr<Node> overlay_;
    bool ended_ = false;
    bool animating_ = true;
    uint64_t frames_ = 0;
    double time_ = 0;

    ActionManager actions_;
    Scheduler scheduler_;
    TouchDispatcher touches_;
    std::vector<Layer*> backKeyLayers_;
    struct Observer {
        const void* owner;
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Observer> observers_;
};

}  // namespace hd
