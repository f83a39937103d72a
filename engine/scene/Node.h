// The scene-graph node: transform, visibility, colour, z-order, tags and children.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace hd {

class Action;
class Renderer;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // ---- transform (design units; positive rotation is clockwise) ----
    virtual void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float deg) { rotation_ = deg; }
    float getRotation() const { return rotation_; }
    // Layers and scenes place their lower-left corner at their position whatever their anchor.
    void setIgnoreAnchorForPosition(bool v) { ignoreAnchor_ = v; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Axis-aligned box of the content rectangle through this node's transform, in the parent's
    // coordinates. A node with no size has a point for a box.
    Rect boundingBox() const;
    // The same box in design-screen coordinates.
    Rect worldBoundingBox() const;

    // ---- look ----
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and through all its ancestors.
    bool isEffectivelyVisible() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // ---- tree ----
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // The child stays alive until the end of the frame, so code still holding it may finish.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    // The first child added with this tag.
    Node* getChildByTag(int tag) const;
    Node* getParent() const { return parent_; }
    // Children in drawing order: by z, then in the order they were added.
    const std::vector<Node*>& getChildren() const { return children_; }
    void reorderChild(Node* child, int z);
    int getZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    unsigned long arrivalOrder() const { return arrival_; }

    // ---- life in a running scene ----
    // onEnter runs when the node joins the running scene (its actions and timers resume),
    // onExit when it leaves it (they pause). Overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // ---- the screen's corners ----
    // A node anchored to a corner or edge of the screen (0, 0.5 or 1 on each axis: left, middle,
    // right; bottom, middle, top) keeps the place the design screen gives it relative to that
    // corner of the screen the player holds: on a wide screen a button in the design screen's
    // top-right corner moves out to the screen's top-right, inside its safe area. While on the
    // stage it follows the screen as it changes. Moves made meanwhile (setPosition, actions)
    // are kept.
    void setScreenAnchor(Vec2 corner);
    bool hasScreenAnchor() const { return screenAnchored_; }
    Vec2 screenAnchor() const { return screenAnchor_; }
    // How far the screen's corner has moved the node from its design place.
    Vec2 screenShiftApplied() const { return screenShift_; }
    // Called by the Director: moves the node by the change from the shift it had.
    void applyScreenShift(Vec2 shift);

    // Stops and forgets every action and timer of this node and its subtree.
    virtual void cleanup();

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;

    // ---- scheduling ----
    // update(dt) is called once a frame, after every action of the frame has advanced.
    void scheduleUpdate();
    void unscheduleUpdate();
    // Called every frame while scheduled with scheduleUpdate(). May add or remove nodes.
    virtual void update(float dt) { (void)dt; }
    // A repeating callback every `interval` seconds; the first call comes one interval after now.
    void schedule(const std::string& key, std::function<void(float)> fn, float interval);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- drawing ----
    // What the subtree may draw on: whatever the parent allows (Inherit), only the design
    // screen (Design: what plays must never show on the wider screen's sides), or the whole
    // screen whatever the parent allows (Screen: a backdrop inside a clipped layer).
    enum class DrawArea : uint8_t { Inherit, Design, Screen };
    void setDrawArea(DrawArea a) { drawArea_ = a; }
    DrawArea drawArea() const { return drawArea_; }
    // Whether this node is drawn on the design screen only (its own area or its nearest
    // ancestor's that sets one).
    bool keptToDesign() const;
    // Draws this node and its subtree. Drawing never changes game state.
    virtual void visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity);
    // Draws this node's own content with its world transform.
    virtual void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
        (void)r; (void)toWorld; (void)opacity;
    }

    // ---- drawing between two steps ----
    // The screen may show a frame between two fixed steps: each node is then drawn with its
    // position, scale and rotation between what the step before the last and the last one left.
    // Before each step the director has the running scene remember them.
    virtual void rememberStepTransforms();
    // The node was put where it is rather than moved there (back at the start after a death):
    // frames until the next step draw it where it landed, never swept from where it was.
    void markTeleported() { hasStepBefore_ = false; }
    // The transforms drawn at `blend`: 0 as the step before the last left the node, 1 as the
    // last did. A node with nothing remembered (newly added, just entered, teleported) or that
    // moved farther in one step than anything runs is drawn as the last step left it.
    Affine drawnToParentTransform(float blend) const;
    Affine drawnToWorldTransform(float blend) const;

    // A short name of the node's kind for the simulator's tree dump ("Sprite", "Label", ...).
    virtual const char* kindName() const { return "Node"; }
    // What the node shows, for the tree dump: an image or frame name, or a label's text.
    virtual std::string describeImage() const { return {}; }
    virtual std::string describeText() const { return {}; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    Node();

protected:

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;

private:
    void insertChild(Node* child, int z, int tag);
    Affine transformFor(Vec2 position, float scaleX, float scaleY, float rotation) const;

    // The transform the step before the last left, and whether there is one to draw from.
    Vec2 stepBeforePosition_;
    float stepBeforeScaleX_ = 1, stepBeforeScaleY_ = 1, stepBeforeRotation_ = 0;
    bool hasStepBefore_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int z_ = 0;
    int tag_ = -1;
    unsigned long arrival_ = 0;
    bool running_ = false;
    bool updateScheduled_ = false;
    bool screenAnchored_ = false;
    DrawArea drawArea_ = DrawArea::Inherit;
    Vec2 screenAnchor_;
    Vec2 screenShift_;
};

}  // namespace hd
