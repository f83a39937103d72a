// Menus of buttons. A press selects the item under it, sliding changes the selection, releasing on
// the selected item activates it and releasing elsewhere cancels. Disabled or hidden menus and
// items ignore touches. Menus take touches before layers at the default priority, so a touch on
// a button's touch area never reaches the game beneath.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/scene/Layer.h"

namespace hd {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    static MenuItem* create(Callback cb);

    // Runs when a press is released on the item: calls the callback with the item as sender.
    virtual void activate();
    // Runs when the item becomes selected (pressed) and when it stops being selected.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // True when the design-screen point lies on the item's content (its picture).
    bool hitTest(Vec2 world) const;
    // Whether the item is drawn at that point: not out on a wider screen's side when its layer
    // keeps to the design screen. A touch it is not shown at is never its own.
    bool shownAt(Vec2 world) const;
    // The button a keyboard's focus starts on when its screen opens: the one a player most
    // likely wants (Play, the next level, Try again).
    void setFocusFirst(bool first) { focusFirst_ = first; }
    bool isFocusFirst() const { return focusFirst_; }
    // Where the item takes touches, on the design screen: its picture with the director's touch
    // slack around it, grown about its centre to the smallest touch target where that is still
    // smaller, and carried on past each screen edge within half a target of the picture, so a
    // touch on the bar beside a corner button (which arrives on the screen's edge) presses it.
    // The picture keeps its size. Empty without content.
    Rect touchArea() const;
    const char* kindName() const override { return "MenuItem"; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    MenuItem();

protected:

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    bool focusFirst_ = false;
};

// A button drawn by a normal image and a pressed image (and optionally a disabled one).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selectedImage, Node* disabled, Callback cb);
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setOpacity(uint8_t o) override;
    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selected_; }
    std::string describeImage() const override;
    const char* kindName() const override { return "MenuItemImage"; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    MenuItemSprite() = default;

protected:
    void initImages(Node* normal, Node* selectedImage, Node* disabled);
    void updateImages();

private:
    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, Callback cb);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Callback cb);

public:  // constructed through the factories; public so makeAutoreleased can reach it
    MenuItemImage() = default;

protected:
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    bool init() override;
    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Lays the items out in a column centred on the menu's origin, `padding` apart.
    void alignItemsVerticallyWithPadding(float padding);

    bool touchBegan(const Touch& t) override;
    void touchMoved(const Touch& t) override;
    void touchEnded(const Touch& t) override;
    void touchCancelled(const Touch& t) override;
    void onExit() override;
    const char* kindName() const override { return "Menu"; }

public:  // constructed through the factories; public so makeAutoreleased can reach it
    Menu() = default;

protected:

private:
    MenuItem* itemAt(Vec2 world) const;
    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace hd
