/*
 * Builds a JSON picture of the running game by reading the live scene tree, with no copy of its
 * own kept between calls. gameState() starts from the Director's frame, time and running scene,
 * then asks shownLayer() which known layer is up and hands that layer to the matching helper.
 * nodeToJson() is the other way in: it walks a node and its descendants whatever screen they
 * belong to. During a fade both look into the incoming scene, so a report can describe a screen
 * that is still appearing. Keys are left out when their source is absent, so a reader must test
 * for a key before using it.
 */
#include "common/GameState.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuFocus.h"
#include "engine/scene/TransitionFade.h"
#include "app/SaveNotice.h"
#include "level/CoreLevel.h"
#include "level/GameObject.h"
#include "level/GameScene.h"
#include "level/Hero.h"
#include "level/UserInterFaceLayerNew.h"
#include "menus/HomeScene.h"
#include "menus/SelectLevelScene.h"
#include "survival/SurviveScene.h"
#include "widgets/MenuItemCheckBox.h"

using namespace hd;
using nlohmann::json;

namespace {

// Needs a non-null node: typeid looks through the pointer to find the object's real class rather
// than Node.
std::string demangledClass(const Node* n) {
    // Scenes know how to name their first layer; for other nodes the type name is enough.
    const char* mangled = typeid(*n).name();
    std::string name = mangled;
    int status = 0;
    // The demangler returns a malloc'd buffer, hence free() and not delete. If it fails it returns
    // null and the mangled name stays in use.
    if (char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status)) {
        name = plain;
        std::free(plain);
    }
    // Cuts through the last "::", so "hd::Label" becomes "Label".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

json rectJson(const Rect& r) { return {r.minX(), r.minY(), r.size.width, r.size.height}; }

// Judges by the node's centre alone, edges included: a centre at x = 960 counts, one at 961 does
// not, however much of the node still overlaps the screen. Null counts as off screen.
bool onScreen(const Node* n) {
    if (!n || !n->isEffectivelyVisible()) return false;
    Vec2 c = n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    return c.x >= 0 && c.x <= 960 && c.y >= 0 && c.y <= 640;
}

// Before the scene has a level only number, state and lives are given; the other keys need the
// CoreLevel.
json levelJson(GameScene* g) {
    CoreLevel* level = g->level();
    json j = {{"number", g->levelNumber()}, {"state", g->state()}, {"lives", g->lives()}};
    if (!level) return j;
    j["started"] = level->started;
    j["busy"] = level->isBusy;
    j["starCount"] = level->starCount;
    j["starsShown"] = level->starsShown;
    j["lifeCount"] = level->lifeCount;
    j["unlockStars"] = level->unlockStars;
    j["resultShown"] = level->resultShown();
    json buttons = json::array();
    if (level->resultShown()) {
        if (onScreen(level->nextLevelItem)) buttons.push_back("next");
        if (onScreen(level->tryAgainItem)) buttons.push_back("tryAgain");
        // Added whenever the result shows, with no position test, unlike the two buttons above.
        buttons.push_back("list");
    }
    j["buttons"] = buttons;
    j["verdict"] = level->verdict();
    if (UserInterFaceLayerNew* hud = g->hud())
        j["hud"] = {{"onScreen", hud->getPositionY() <= 0}, {"life", hud->lifeLabel()->getString()}};
    return j;
}

// "bricks" counts what "brickList" holds, both without the blocks that have no parent any more.
json survivalJson(SurviveScene* run) {
    json bricks = json::array();
    int live = 0;
    for (const auto& b : run->blocks()) {
        if (!b->getParent()) continue;  // taken off the world at the catch
        ++live;
        bricks.push_back({{"x", b->getPositionX()},
                          {"y", b->getPositionY()},
                          {"width", b->getContentSize().width},
                          {"tag", b->getTag()}});
    }
    json j = {{"state", run->state()},
              {"distance", run->distance()},
              {"runSpeed", run->hero()->runSpeed},
              {"trexX", run->trex()->getPositionX()},
              {"trexSpeed", run->trexSpeed()},
              {"heroX", run->hero()->position().x},
              {"bricks", live},
              {"brickList", bricks},
              {"label", run->distanceLabel()->getString()},
              {"resultShown", run->resultPanel() != nullptr}};
    // The three score labels are read only while the result panel exists.
    if (run->resultPanel()) {
        j["score"] = run->scoreLabel()->getString();
        j["lastScore"] = run->lastScoreLabel()->getString();
        j["bestScore"] = run->bestScoreLabel()->getString();
    }
    return j;
}

// Hit box and body are reported apart, since each has its own rotation. "box" comes from
// boundingBox(), not the worldBoundingBox() that nodeToJson() uses, so don't assume the two share
// a coordinate space.
json heroJson(Hero* h) {
    return {{"x", h->position().x},
            {"y", h->position().y},
            {"jumpState", h->jumpState},
            {"visible", h->body()->isVisible()},
            {"rotation", h->hitBox()->getRotation()},
            {"bodyRotation", h->body()->getRotation()},
            {"box", rectJson(h->hitBox()->boundingBox())},
            {"frame", h->body()->describeImage()}};
}

}  // namespace

// Calls itself for each child, parents before children, in the order getChildren() gives. The node
// must not be null.
json nodeToJson(const Node* n) {
    json j = {{"type", n->kindName()},
              {"class", demangledClass(n)},
              {"tag", n->getTag()},
              {"z", n->getZOrder()},
              {"position", {n->getPositionX(), n->getPositionY()}},
              {"box", rectJson(n->worldBoundingBox())},
              {"visible", n->isEffectivelyVisible()},
              {"opacity", n->getOpacity()}};
    if (std::string img = n->describeImage(); !img.empty()) j["image"] = img;
    // A button's touch area, its picture grown to a finger's size (edges past the screen are
    // clipped to 1000 units beyond it, so the numbers stay readable).
    if (const auto* item = dynamic_cast<const MenuItem*>(n); item && item->getContentSize().width > 0) {
        Rect t = item->touchArea();
        auto clip = [](float v) { return std::clamp(v, -1000.f, 1960.f); };
        // Edges are clamped before the size is taken, so the result stays a consistent rectangle:
        // x from -5000 to 300 becomes -1000 with width 1300.
        float x0 = clip(t.minX()), y0 = clip(t.minY()), x1 = clip(t.maxX()), y1 = clip(t.maxY());
        j["touch"] = {x0, y0, x1 - x0, y1 - y0};
    }
    // A Label gets "text" even when it is empty, which tells a blank label from a node that has no
    // text at all.
    if (std::string text = n->describeText(); !text.empty() || dynamic_cast<const Label*>(n)) j["text"] = text;
    json kids = json::array();
    for (const Node* c : n->getChildren()) kids.push_back(nodeToJson(c));
    // The incoming scene is reached through inScene() and listed after the fade's own children.
    if (const auto* t = dynamic_cast<const TransitionFade*>(n); t && t->inScene()) kids.push_back(nodeToJson(t->inScene()));
    if (!kids.empty()) j["children"] = kids;
    return j;
}

namespace {

// The layer of type T that the player sees: in the running scene, or the new one inside a fade.
template <class T>
T* shownLayer() {
    // With no running scene the cast gives null and the check below returns null.
    Scene* s = Director::instance().runningScene();
    if (auto* t = dynamic_cast<TransitionFade*>(s)) s = t->inScene();
    if (!s) return nullptr;
    // Only direct children of the scene are searched, and the first match wins; a layer nested
    // deeper is not found.
    for (Node* c : s->getChildren())
        if (auto* layer = dynamic_cast<T*>(c)) return layer;
    return nullptr;
}

// A switch that does not exist is reported as false, the same as one turned off.
json homeJson(HomeScene* home) {
    return {{"musicSwitch", home->musicSwitch() && home->musicSwitch()->getIsChecked()},
            {"soundSwitch", home->soundSwitch() && home->soundSwitch()->getIsChecked()}};
}

// The star total is parsed back from its label: "12" gives 12, while a missing label or text that
// does not begin with a number gives 0.
json selectJson(SelectLevelScene* select) {
    const Label* total = select->starTotalLabel();
    return {{"page", select->currentPage()},
            {"busy", select->isBusy()},
            {"pageLabel", select->pageLabel() ? select->pageLabel()->getString() : ""},
            {"starTotal", total ? std::atoi(total->getString().c_str()) : 0},
            {"lastLevel", select->lastLevel()}};
}

}  // namespace

GameScene* currentGameScene() { return shownLayer<GameScene>(); }
SurviveScene* currentSurviveScene() { return shownLayer<SurviveScene>(); }

hd::Layer* currentRunLayer() {
    if (GameScene* g = currentGameScene()) return g;
    return currentSurviveScene();
}

std::optional<Vec2> heroDrawnAt(float stepBlend) {
    Hero* hero = nullptr;
    // A level scene without a level or hero ends with nothing; the survival run is tried only when
    // no level scene shows.
    if (GameScene* g = currentGameScene()) hero = g->level() ? g->level()->hero.get() : nullptr;
    else if (SurviveScene* run = currentSurviveScene()) hero = run->hero();
    if (!hero || !hero->body()) return std::nullopt;
    const Node* body = hero->body();
    Size s = body->getContentSize();
    // The centre is taken in the body's own coordinates and then transformed, so a 60 by 80 body
    // is measured at its (30, 40) wherever the blended transform puts it.
    return body->drawnToWorldTransform(stepBlend).apply({s.width / 2, s.height / 2});
}

json gameState() {
    Director& d = Director::instance();
    json j;
    j["frame"] = d.frameCount();
    j["time"] = d.gameTime();
    Scene* running = d.runningScene();
    j["scene"] = running ? running->sceneClassName() : "none";
    j["running"] = !d.isEnded();
    j["animating"] = d.isAnimating();
    j["missingAssets"] = problemAssets();
    j["seed"] = Random::currentSeed();
    // What the player is told over every screen: a save that failed.
    if (std::string notice = SaveNotice::shownText(); !notice.empty()) j["notice"] = notice;
    // The keyboard's ring, while it shows: the button's picture and where it is.
    if (MenuFocus* focus = MenuFocus::inOverlay(); focus && focus->focused()) {
        Rect box = focus->focused()->worldBoundingBox();
        j["focus"] = {{"image", focus->focused()->describeImage()}, {"at", {box.midX(), box.midY()}}};
    }
    // At most one screen's block is written, the first that matches. "hero" can be missing beside
    // "level", but always comes with "survival".
    if (GameScene* g = currentGameScene()) {
        j["level"] = levelJson(g);
        if (g->level() && g->level()->hero) j["hero"] = heroJson(g->level()->hero.get());
    } else if (SurviveScene* run = currentSurviveScene()) {
        j["survival"] = survivalJson(run);
        j["hero"] = heroJson(run->hero());
    } else if (HomeScene* home = shownLayer<HomeScene>()) {
        j["home"] = homeJson(home);
    } else if (SelectLevelScene* select = shownLayer<SelectLevelScene>()) {
        j["select"] = selectJson(select);
    }
    return j;
}
