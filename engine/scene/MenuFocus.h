// The keyboard's and the gamepad's way through the buttons of the running scene: a ring drawn
// around one button, moved by the arrows to the nearest button in their direction, or by Tab
// in reading order, and pressed by Enter. The ring shows from the first such key on and goes
// at the next touch or click, so a player using the mouse never sees it. It lives in the
// Director's overlay, over every scene and fade.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace hd {

class MenuItem;
class Scene;

class MenuFocus : public Node {
public:
    enum class Move { Up, Down, Left, Right, Next, Previous };

    static MenuFocus* create();
    // The one in the Director's overlay, if the game put one there.
    static MenuFocus* inOverlay();

    // Shows the ring, on the button the screen offers first when it was not shown, else moves
    // it. False when the screen has no button to move to (the ring stays where it was).
    bool move(Move m);
    // Presses the button under the ring, showing the ring first if it was hidden (a first Enter
    // picks the screen's first button but does not press it). True when a button was pressed.
    bool press();
    void hide() { shown_ = false; }
    // While `held` says so (a run under way, where the keys jump) the ring is gone and stays
    // gone until the next key after it.
    void setHeldWhile(std::function<bool()> held) { held_ = std::move(held); }
    // The button under the ring while it shows, or nothing.
    MenuItem* focused() const;

    // One-switch play: a short press of the one switch moves the ring on (the first shows it),
    // a press held for `holdSeconds` of game time presses the button under it, once, while still
    // held.
    void switchDown();
    void switchUp();
    void setHoldSeconds(float seconds) { holdSeconds_ = seconds; }

    // The buttons a key can reach now, in reading order: top row first, left to right. Into
    // the focus's own list, kept between frames: the ring is looked for every frame it shows.
    const std::vector<MenuItem*>& reachable() const;

    void update(float dt) override;
    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "MenuFocus"; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    MenuFocus() = default;

private:
    // Keeps the ring on a button that can still be reached, or on the screen's first one.
    MenuItem* settle();

    mutable std::vector<MenuItem*> reachable_;
    RefPtr<MenuItem> item_;
    bool shown_ = false;
    std::function<bool()> held_;
    Scene* settledOn_ = nullptr;  // compared only, never followed
    bool switchHeld_ = false;
    bool switchPressed_ = false;  // the hold has pressed; its release does nothing
    float heldFor_ = 0;
    float holdSeconds_ = 0.6f;
};

}  // namespace hd
