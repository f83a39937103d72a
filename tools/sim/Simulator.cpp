#include "tools/sim/Simulator.h"

#include <cxxabi.h>
#include <unistd.h>

#include <typeinfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameApplication.h"
#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/RecordingAudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TransitionFade.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "level/Hero.h"
#include "level/UserInterFaceLayerNew.h"
#include "engine/render/Label.h"
#include "level/GameObject.h"
#include "survival/SurviveScene.h"

#ifndef HOPDASH_RESOURCES
#define HOPDASH_RESOURCES "Resources"
#endif

using namespace hd;
using nlohmann::json;

namespace {

std::string demangledClass(const Node* n) {
    // Scenes know how to name their first layer; for other nodes the type name is enough.
    const char* mangled = typeid(*n).name();
    std::string name = mangled;
    int status = 0;
    if (char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status)) {
        name = plain;
        std::free(plain);
    }
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

json rectJson(const Rect& r) { return {r.minX(), r.minY(), r.size.width, r.size.height}; }

// The level scene shown now: in the running scene, or the new scene inside a fade.
GameScene* currentGameScene() {
    Scene* s = Director::instance().runningScene();
    if (auto* t = dynamic_cast<TransitionFade*>(s)) s = t->inScene();
    if (!s) return nullptr;
    for (Node* c : s->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(c)) return g;
    return nullptr;
}

// The survival run shown now, as currentGameScene finds a level.
SurviveScene* currentSurviveScene() {
    Scene* s = Director::instance().runningScene();
    if (auto* t = dynamic_cast<TransitionFade*>(s)) s = t->inScene();
    if (!s) return nullptr;
    for (Node* c : s->getChildren())
        if (auto* run = dynamic_cast<SurviveScene*>(c)) return run;
    return nullptr;
}

bool onScreen(const Node* n) {
    if (!n || !n->isEffectivelyVisible()) return false;
    Vec2 c = n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    return c.x >= 0 && c.x <= 960 && c.y >= 0 && c.y <= 640;
}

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
        buttons.push_back("list");
    }
    j["buttons"] = buttons;
    j["verdict"] = level->verdict();
    if (UserInterFaceLayerNew* hud = g->hud())
        j["hud"] = {{"onScreen", hud->getPositionY() <= 0}, {"life", hud->lifeLabel()->getString()}};
    return j;
}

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
    if (run->resultPanel()) {
        j["score"] = run->scoreLabel()->getString();
        j["lastScore"] = run->lastScoreLabel()->getString();
        j["bestScore"] = run->bestScoreLabel()->getString();
    }
    return j;
}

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

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

}  // namespace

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
    if (std::string text = n->describeText(); !text.empty() || dynamic_cast<const Label*>(n)) j["text"] = text;
    json kids = json::array();
    for (const Node* c : n->getChildren()) kids.push_back(nodeToJson(c));
    if (const auto* t = dynamic_cast<const TransitionFade*>(n); t && t->inScene()) kids.push_back(nodeToJson(t->inScene()));
    if (!kids.empty()) j["children"] = kids;
    return j;
}

// ---- set-up ----

Simulator::Simulator(const SimOptions& options) : options_(options) {
    Director& d = Director::instance();
    d.reset();
    clearProblemAssets();
    Random::seed(options_.seed);
    FileUtils::setResourceRoot(options_.resources.empty() ? HOPDASH_RESOURCES : options_.resources);

    // A run never waits on the disk: with no file the store lives in memory, and a file asked
    // for is read now (with the same checks as the player's) and written once, when the run ends.
    storePath_ = options_.store;
    SettingsStore& store = SettingsStore::instance();
    store.resetInMemory();
    store.setFlushMode(SettingsStore::FlushMode::AtExit);
    if (!storePath_.empty()) store.openFile(storePath_);
    GameSound::purge();
    Global::purge();

    audio_ = std::make_unique<RecordingAudioEngine>();
    AudioEngine::setCurrent(audio_.get());

    d.setFrameSize(Size(static_cast<float>(options_.surfaceWidth), static_cast<float>(options_.surfaceHeight)));
    if (options_.startLevel > 0) {
        int n = options_.startLevel;
        GameApplication::setFirstScene([n] { return GameScene::sceneWithLevel(n); });
    } else if (options_.startSurvival) {
        GameApplication::setFirstScene([] { return SurviveScene::scene(); });
    } else {
        GameApplication::setFirstScene(nullptr);
    }
    app_ = std::make_unique<GameApplication>();
    app_->run();
}

Simulator::~Simulator() {
    Director& d = Director::instance();
    d.reset();
    d.setBackend(nullptr);
    if (backend_) TextureCache::instance().forgetBackend(backend_.get());
    backend_.reset();
    app_.reset();
    GameApplication::setFirstScene(nullptr);
    GameSound::purge();
    Global::purge();
    AudioEngine::setCurrent(nullptr);
    SettingsStore& store = SettingsStore::instance();
    store.writeBack();  // logs when the file cannot be written
    store.resetInMemory();
    store.setFlushMode(SettingsStore::FlushMode::EveryWrite);
    ReleasePool::instance().drain();
}

// ---- input and time ----

uint64_t Simulator::frame() const { return Director::instance().frameCount(); }

void Simulator::frames(int n) {
    for (int i = 0; i < n && !Director::instance().isEnded(); ++i) Director::instance().step(kStep);
}

void Simulator::press(Vec2 p) { Director::instance().touchBegan(p); }
void Simulator::move(Vec2 p) { Director::instance().touchMoved(p); }
void Simulator::release(Vec2 p) { Director::instance().touchEnded(p); }
void Simulator::tap(Vec2 p) {
    press(p);
    release(p);
}
void Simulator::back() { Director::instance().backKey(); }

void Simulator::startLevel(int n) {
    Director::instance().replaceScene(GameScene::sceneWithLevel(n));
    Director::instance().applyPendingSceneChange();
}

void Simulator::startSurvival() {
    Director::instance().replaceScene(SurviveScene::scene());
    Director::instance().applyPendingSceneChange();
}

SurviveScene* Simulator::survival() const { return currentSurviveScene(); }

// ---- reports ----

json Simulator::state() {
    Director& d = Director::instance();
    json j;
    j["frame"] = d.frameCount();
    j["time"] = d.gameTime();
    Scene* running = d.runningScene();
    j["scene"] = running ? running->sceneClassName() : "none";
    j["running"] = !d.isEnded();
    j["animating"] = d.isAnimating();
    j["music"] = {{"track", audio_->musicTrack()},
                  {"playing", audio_->isBackgroundMusicPlaying()},
                  {"paused", audio_->musicPaused()}};
    j["effects"] = audio_->takeEffects();
    j["missingAssets"] = problemAssets();
    if (GameScene* g = currentGameScene()) {
        j["level"] = levelJson(g);
        if (g->level() && g->level()->hero) j["hero"] = heroJson(g->level()->hero.get());
    } else if (SurviveScene* run = currentSurviveScene()) {
        j["survival"] = survivalJson(run);
        j["hero"] = heroJson(run->hero());
    }
    return j;
}

json Simulator::tree() const {
    Scene* s = Director::instance().runningScene();
    return s ? nodeToJson(s) : json(nullptr);
}

json Simulator::store() const { return SettingsStore::instance().toJson(); }

bool Simulator::shot(const std::string& pngFile) {
    Director& d = Director::instance();
    if (!backend_) {
        // Drawing only starts with the first picture: runs that take none decode no images.
        backend_ = std::make_unique<HeadlessBackend>(options_.surfaceWidth, options_.surfaceHeight);
        TextureCache::instance().attachBackend(backend_.get());
        d.setBackend(backend_.get());
    }
    d.render();
    return backend_->saveFramePng(pngFile);
}

// ---- commands ----

std::string Simulator::execute(const std::string& line) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return "";
    const std::string& cmd = w[0];
    auto num = [&](std::size_t i) -> double {
        if (i >= w.size()) throw std::invalid_argument("missing number");
        return std::stod(w[i]);
    };
    auto point = [&]() { return Vec2(static_cast<float>(num(1)), static_cast<float>(num(2))); };
    auto ok = [&]() { return "ok frame=" + std::to_string(frame()); };
    try {
        if (cmd == "frames") {
            frames(static_cast<int>(num(1)));
            return ok();
        }
        if (cmd == "wait") {
            frames(static_cast<int>(num(1) * 60 + 0.5));
            return ok();
        }
        if (cmd == "tap") { tap(point()); return ok(); }
        if (cmd == "press") { press(point()); return ok(); }
        if (cmd == "move") { move(point()); return ok(); }
        if (cmd == "release") { release(point()); return ok(); }
        if (cmd == "jump") { jump(); return ok(); }
        if (cmd == "back") { back(); return ok(); }
        if (cmd == "background") {
            app_->applicationDidEnterBackground();
            return ok();
        }
        if (cmd == "foreground") {
            app_->applicationWillEnterForeground();
            return ok();
        }
        if (cmd == "surface") {
            options_.surfaceWidth = static_cast<int>(num(1));
            options_.surfaceHeight = static_cast<int>(num(2));
            Director::instance().setFrameSize(Size(static_cast<float>(options_.surfaceWidth),
                                                   static_cast<float>(options_.surfaceHeight)));
            if (backend_) {
                TextureCache::instance().forgetBackend(backend_.get());
                Director::instance().setBackend(nullptr);
                backend_ = std::make_unique<HeadlessBackend>(options_.surfaceWidth, options_.surfaceHeight);
                TextureCache::instance().attachBackend(backend_.get());
                Director::instance().setBackend(backend_.get());
            }
            // The re-created surface: textures come back from their files, the scene goes on.
            TextureCache::instance().reloadAll();
            Director::instance().postNotification("event_come_to_foreground");
            return ok();
        }
        if (cmd == "scene") {
            if (w.size() >= 3 && w[1] == "level") {
                startLevel(static_cast<int>(num(2)));
                return ok();
            }
            if (w.size() >= 2 && w[1] == "survival") {
                startSurvival();
                return ok();
            }
            return "error: usage: scene level N | scene survival";
        }
        if (cmd == "state") return state().dump();
        if (cmd == "tree") return tree().dump();
        if (cmd == "store") return store().dump();
        if (cmd == "shot") {
            if (w.size() < 2) return "error: usage: shot FILE.png";
            return shot(w[1]) ? "ok " + w[1] : "error: could not write " + w[1];
        }
        return "error: unknown command '" + cmd + "' (frames, wait, tap, press, move, release, jump, back, "
               "background, foreground, surface, scene level, scene survival, state, tree, store, shot)";
    } catch (const std::exception& e) {
        return "error: " + line + ": " + e.what();
    }
}

bool Simulator::runScript(std::istream& in, std::ostream& out) {
    bool allOk = true;
    for (std::string raw; std::getline(in, raw);) {
        std::stringstream parts(raw);
        for (std::string cmd; std::getline(parts, cmd, ';');) {
            std::string result = execute(cmd);
            if (result.empty()) continue;
            if (result.rfind("error", 0) == 0) allOk = false;
            out << result << '\n' << std::flush;
        }
    }
    return allOk;
}
