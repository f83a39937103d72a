#include "engine/scene/MenuFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

namespace hd {

namespace {

// Buttons whose centres are this close in height share a row of the reading order.
constexpr float kRowTolerance = 24;
// The ring: a dark band outside a light one, so one of them stands out on any picture.
constexpr float kRingGap = 4;
constexpr float kBand = 4;
constexpr Color3B kDark{58, 24, 72};
constexpr Color3B kLight{255, 255, 255};

// On the part of the design plane the surface shows, which a wide screen widens.
bool onScreen(const Rect& box) {
    return box.size.width > 0 && box.size.height > 0 && box.intersects(Director::instance().visibleRect());
}

void collect(Node* node, std::vector<MenuItem*>& out) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        if (!menu->isEnabled() || !Director::instance().touches().hasHandler(menu)) return;
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled() && onScreen(item->worldBoundingBox())) out.push_back(item);
        }
        return;
    }
    for (Node* child : node->getChildren()) collect(child, out);
}

// An insertion sort: a screen has a few dozen buttons at most, and std::stable_sort takes a
// buffer from the heap each time, while the ring is looked for every frame it shows.
template <class It, class Less>
void stableSort(It first, It last, Less less) {
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

Vec2 centre(const MenuItem* item) {
    Rect box = item->worldBoundingBox();
    return {box.midX(), box.midY()};
}

// How far `to` lies in direction m from `from`, or a negative number when it does not lie that
// way. Off the axis counts double, so the button straight ahead beats a nearer one to the side.
float distanceToward(MenuFocus::Move m, Vec2 from, Vec2 to) {
    float ahead = 0, aside = 0;
    switch (m) {
        case MenuFocus::Move::Up: ahead = to.y - from.y, aside = to.x - from.x; break;
        case MenuFocus::Move::Down: ahead = from.y - to.y, aside = to.x - from.x; break;
        case MenuFocus::Move::Right: ahead = to.x - from.x, aside = to.y - from.y; break;
        case MenuFocus::Move::Left: ahead = from.x - to.x, aside = to.y - from.y; break;
        default: return -1;
    }
    if (ahead < 1) return -1;
    return ahead + 2 * std::fabs(aside);
}

}  // namespace

MenuFocus* MenuFocus::create() {
    auto* focus = makeAutoreleased<MenuFocus>();
    focus->reachable_.reserve(64);
    focus->scheduleUpdate();
    return focus;
}

MenuFocus* MenuFocus::inOverlay() {
    Node* overlay = Director::instance().overlay();
    if (!overlay) return nullptr;
    if (auto* focus = dynamic_cast<MenuFocus*>(overlay)) return focus;
    for (Node* child : overlay->getChildren())
        if (auto* focus = dynamic_cast<MenuFocus*>(child)) return focus;
    return nullptr;
}

const std::vector<MenuItem*>& MenuFocus::reachable() const {
    std::vector<MenuItem*>& items = reachable_;
    items.clear();
    Director& director = Director::instance();
    if (!director.runningScene() || director.inTransition()) return items;
    collect(director.runningScene(), items);
    stableSort(items.begin(), items.end(), [](MenuItem* a, MenuItem* b) { return centre(a).y > centre(b).y; });
    for (std::size_t row = 0; row < items.size();) {
        std::size_t end = row + 1;
        while (end < items.size() && centre(items[row]).y - centre(items[end]).y < kRowTolerance) ++end;
        stableSort(items.begin() + static_cast<std::ptrdiff_t>(row), items.begin() + static_cast<std::ptrdiff_t>(end),
                   [](MenuItem* a, MenuItem* b) { return centre(a).x < centre(b).x; });
        row = end;
    }
    return items;
}

MenuItem* MenuFocus::settle() {
    const std::vector<MenuItem*>& items = reachable();
    if (item_ && std::find(items.begin(), items.end(), item_.get()) != items.end()) return item_.get();
    item_.reset();
    if (items.empty()) return nullptr;
    auto first = std::find_if(items.begin(), items.end(), [](MenuItem* i) { return i->isFocusFirst(); });
    item_ = first != items.end() ? *first : items.front();
    return item_.get();
}

MenuItem* MenuFocus::focused() const {
    if (!shown_ || !item_ || (held_ && held_())) return nullptr;
    const std::vector<MenuItem*>& items = reachable();
    return std::find(items.begin(), items.end(), item_.get()) != items.end() ? item_.get() : nullptr;
}

bool MenuFocus::move(Move m) {
    if (held_ && held_()) return false;
    bool wasShown = shown_ && focused();
    MenuItem* from = settle();
    if (!from) return false;
    shown_ = true;
    settledOn_ = Director::instance().runningScene();
    if (!wasShown) return true;  // the first key only shows where the ring is
    const std::vector<MenuItem*>& items = reachable();
    if (m == Move::Next || m == Move::Previous) {
        auto at = std::find(items.begin(), items.end(), from) - items.begin();
        auto n = static_cast<std::ptrdiff_t>(items.size());
        item_ = items[static_cast<std::size_t>((at + (m == Move::Next ? 1 : n - 1)) % n)];
        return true;
    }
    MenuItem* best = nullptr;
    float bestDistance = 0;
    for (MenuItem* candidate : items) {
        float d = candidate == from ? -1 : distanceToward(m, centre(from), centre(candidate));
        if (d >= 0 && (!best || d < bestDistance)) best = candidate, bestDistance = d;
    }
    if (!best) return false;
    item_ = best;
    return true;
}

bool MenuFocus::press() {
    MenuItem* item = focused();
    if (!item) {
        move(Move::Next);  // shows the ring only
        return false;
    }
    RefPtr<MenuItem> keep(item);
    item->activate();
    return true;
}

void MenuFocus::switchDown() {
    if (held_ && held_()) return;
    switchHeld_ = true;
    switchPressed_ = false;
    heldFor_ = 0;
}

void MenuFocus::switchUp() {
    if (!switchHeld_) return;
    switchHeld_ = false;
    if (!switchPressed_) move(Move::Next);
}

void MenuFocus::update(float dt) {
    if (switchHeld_ && !switchPressed_ && (heldFor_ += dt) >= holdSeconds_) {
        switchPressed_ = true;
        press();
    }
    // A finger or the mouse has taken over: the ring would only be in the way.
    Director& director = Director::instance();
    if (director.touches().isTouching() || (held_ && held_())) shown_ = false;
    // On a new screen the ring goes to the button it offers first. On the same screen it stays
    // where the keys put it, even while that button cannot be reached (pressed, sliding away).
    Scene* now = director.runningScene();
    if (shown_ && now != settledOn_ && !director.inTransition()) {
        item_.reset();
        if (settle()) settledOn_ = now;
    }
}

void MenuFocus::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    (void)toWorld;
    (void)opacity;
    MenuItem* item = focused();
    if (!item) return;
    Rect box = item->worldBoundingBox();
    auto ring = [&r](Rect b, float band, Color3B colour) {
        r.fillRect(Rect(b.minX(), b.minY(), b.size.width, band), colour, 255);
        r.fillRect(Rect(b.minX(), b.maxY() - band, b.size.width, band), colour, 255);
        r.fillRect(Rect(b.minX(), b.minY() + band, band, b.size.height - 2 * band), colour, 255);
        r.fillRect(Rect(b.maxX() - band, b.minY() + band, band, b.size.height - 2 * band), colour, 255);
    };
    const float inner = kRingGap, outer = kRingGap + kBand;
    ring(Rect(box.minX() - outer - kBand, box.minY() - outer - kBand, box.size.width + 2 * (outer + kBand),
              box.size.height + 2 * (outer + kBand)),
         kBand, kDark);
    ring(Rect(box.minX() - inner - kBand, box.minY() - inner - kBand, box.size.width + 2 * (inner + kBand),
              box.size.height + 2 * (inner + kBand)),
         kBand, kLight);
}

}  // namespace hd
