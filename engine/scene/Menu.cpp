#include "engine/scene/Menu.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

namespace hd {

// ---- MenuItem ----

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

MenuItem* MenuItem::create(Callback cb) {
    auto* item = makeAutoreleased<MenuItem>();
    item->setCallback(std::move(cb));
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<Node> keep(this);  // the callback may remove this item
    // Copied so that the running function survives if the callback calls setCallback on this same
    // item.
    Callback cb = callback_;
    cb(this);
}

bool MenuItem::shownAt(Vec2 world) const {
    // What is not drawn cannot be pressed: an item of a layer kept to the design screen, out on
    // a wider screen's side.
    if (!keptToDesign()) return true;
    const Size design = Director::instance().getWinSize();
    return world.x >= 0 && world.y >= 0 && world.x <= design.width && world.y <= design.height;
}

bool MenuItem::hitTest(Vec2 world) const {
    if (!shownAt(world)) return false;
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).contains(local) && contentSize_.width > 0 &&
           contentSize_.height > 0;
}

Rect MenuItem::touchArea() const {
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return {};
    Rect picture = worldBoundingBox();
    const Director& d = Director::instance();
    float target = d.smallestTouchTarget();
    float slack = d.touchSlack();
    float growX = std::max(slack, (target - picture.size.width) / 2);
    float growY = std::max(slack, (target - picture.size.height) / 2);
    float minX = picture.minX() - growX, maxX = picture.maxX() + growX;
    float minY = picture.minY() - growY, maxY = picture.maxY() + growY;
    // Only a picture on the screen reaches its edges: a page of buttons slid away stays away.
    // The screen is what the surface shows, wider or taller than the design screen on a screen
    // of another shape.
    const Rect screen = d.visibleRect();
    // Within half a target of an edge a button is a corner or edge button: nothing else fits
    // between it and the edge, so the touches beside it there are its own.
    if (picture.maxX() > screen.minX() && picture.minX() < screen.maxX() && picture.maxY() > screen.minY() &&
        picture.minY() < screen.maxY()) {
        constexpr float kBeyond = 1e6f;  // as far as any touch can land
        float near = std::max(slack, target / 2);
        if (picture.minX() - screen.minX() <= near) minX = -kBeyond;
        if (screen.maxX() - picture.maxX() <= near) maxX = kBeyond;
        if (picture.minY() - screen.minY() <= near) minY = -kBeyond;
        if (screen.maxY() - picture.maxY() <= near) maxY = kBeyond;
        // A whole target on the screen, however near the edge the picture stands.
        if (minX == -kBeyond) maxX = std::max(maxX, screen.minX() + target);
        if (maxX == kBeyond) minX = std::min(minX, screen.maxX() - target);
        if (minY == -kBeyond) maxY = std::max(maxY, screen.minY() + target);
        if (maxY == kBeyond) minY = std::min(minY, screen.maxY() - target);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selectedImage, Node* disabled, Callback cb) {
    auto* item = makeAutoreleased<MenuItemSprite>();
    item->initImages(normal, selectedImage, disabled);
    item->setCallback(std::move(cb));
    return item;
}

// The images become children, which keeps them alive behind the raw pointers. Each must be a
// separate node without a parent, since addChild asserts that; null stands for an image the item
// does without.
void MenuItemSprite::initImages(Node* normal, Node* selectedImage, Node* disabled) {
    normal_ = normal;
    selected_ = selectedImage;
    disabled_ = disabled;
    for (Node* n : {normal_, selected_, disabled_}) {
        if (!n) continue;
        // With anchor and position at zero, an image's lower-left corner sits on the item's own,
        // so the picture covers the area hitTest checks.
        n->setAnchorPoint({0, 0});
        n->setPosition(0, 0);
        addChild(n);
    }
    if (normal_) setContentSize(normal_->getContentSize());
    updateImages();
}

void MenuItemSprite::updateImages() {
    bool enabled = isEnabled();
    bool pressed = isSelected();
    // The normal image also stands in for absent ones: it stays up while pressed if there is no
    // pressed image, and while disabled if there is no disabled image.
    if (normal_) normal_->setVisible(enabled ? !(pressed && selected_) : !disabled_);
    if (selected_) selected_->setVisible(enabled && pressed);
    if (disabled_) disabled_->setVisible(!enabled);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

void MenuItemSprite::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    // Node::visit draws a node with its own opacity and not its parent's, so the images fade only
    // if the value is handed on to them.
    for (Node* n : {normal_, selected_, disabled_})
        if (n) n->setOpacity(o);
}

std::string MenuItemSprite::describeImage() const {
    for (Node* n : {normal_, selected_, disabled_})
        if (n && n->isVisible()) return n->describeImage();
    return {};
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Callback cb) {
    return create(normalFile, selectedFile, "", std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Callback cb) {
    auto* item = makeAutoreleased<MenuItemImage>();
    item->initImages(Sprite::create(normalFile), selectedFile.empty() ? nullptr : Sprite::create(selectedFile),
                     disabledFile.empty() ? nullptr : Sprite::create(disabledFile));
    item->setCallback(std::move(cb));
    return item;
}

// ---- Menu ----

Menu* Menu::create() { return createLayer<Menu>(); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    Menu* m = create();
    if (m)
        for (MenuItem* i : items) m->addItem(i);
    return m;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    Size win = Director::instance().getWinSize();
    // Item positions count from the menu's origin, so this makes (0, 0) the middle of the screen;
    // a 960 by 640 window puts the menu at (480, 320).
    setPosition(win.width / 2, win.height / 2);
    setTouchEnabled(true, TouchDispatcher::kMenuPriority, true);
    return true;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per item, though gaps lie only between
    // items. Two items 40 high with padding 10 give 90, so y starts at 45 and their centres land
    // at 25 and -25. This relies on the centre anchor that MenuItem's constructor sets.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

namespace {
// How far a point lies from a rectangle (0 inside it).
float distanceTo(const Rect& r, Vec2 p) {
    float dx = std::max({r.minX() - p.x, 0.f, p.x - r.maxX()});
    float dy = std::max({r.minY() - p.y, 0.f, p.y - r.maxY()});
    return std::hypot(dx, dy);
}
}  // namespace

// The item whose picture is under the point (the topmost one), else the item whose touch area
// holds the point and whose picture is nearest: grown areas of neighbours may overlap.
MenuItem* Menu::itemAt(Vec2 world) const {
    const auto& kids = getChildren();
    MenuItem* nearest = nullptr;
    float nearestDistance = 0;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled() || !item->shownAt(world)) continue;
        if (item->hitTest(world)) return item;
        if (!item->touchArea().contains(world)) continue;
        float distance = distanceTo(item->worldBoundingBox(), world);
        if (!nearest || distance < nearestDistance) nearest = item, nearestDistance = distance;
    }
    return nearest;
}

bool Menu::touchBegan(const Touch& t) {
    if (!enabled_ || !isEffectivelyVisible()) return false;
    MenuItem* item = itemAt(t.location);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(const Touch& t) {
    // A menu disabled during the press yields null here, which unselects the item just as sliding
    // off it does.
    MenuItem* item = enabled_ ? itemAt(t.location) : nullptr;
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::touchEnded(const Touch& t) {
    (void)t;
    // The selection is emptied before any callback runs, and the local reference keeps the item
    // alive through unselected() and activate().
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_.reset();
    if (!item) return;
    item->unselected();
    // Checked again because the item may have been disabled or taken out of the menu since it was
    // selected.
    if (enabled_ && item->isEnabled() && item->getParent() == this) item->activate();
}

void Menu::touchCancelled(const Touch& t) {
    (void)t;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

void Menu::onExit() {
    // Without this, a menu taken off the screen in mid-press would come back with an item still
    // shown as pressed.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
    Layer::onExit();
}

}  // namespace hd
