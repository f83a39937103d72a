#include "app/GameApplication.h"

#include "app/SaveNotice.h"

#include "level/GameScene.h"
#include "level/PauseMenu.h"
#include "level/UserInterFaceLayerNew.h"
#include "menus/HomeScene.h"
#include "menus/SelectLevelScene.h"
#include "app/Global.h"
#include "survival/SurviveScene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuFocus.h"

using namespace hd;

namespace {
std::function<Scene*()>& firstSceneMaker() {
    static std::function<Scene*()> make;
    return make;
}
}  // namespace

void GameApplication::setFirstScene(std::function<Scene*()> make) { firstSceneMaker() = std::move(make); }

void GameApplication::startOn(int level, bool survival) {
    // A level number wins over the survival flag: startOn(3, true) opens level 3, startOn(0, true)
    // a survival run. The null in the last case empties the slot, which makeFirstScene takes as
    // the home menu.
    if (level > 0)
        setFirstScene([level] { return GameScene::sceneWithLevel(level); });
    else if (survival)
        setFirstScene([] { return SurviveScene::scene(); });
    else
        setFirstScene(nullptr);
}

bool GameApplication::startOnOpenLevel(int level) {
    if (Global::sharedGlobal()->levelOpen(level)) {
        startOn(level, false);
        return true;
    }
    setFirstScene([] { return SelectLevelScene::scene(); });
    return false;
}

namespace {
template <class T>
T* layerOf(Scene* scene) {
    // Searches direct children only and returns the first match; no scene, or no such layer, gives
    // null.
    if (!scene) return nullptr;
    for (Node* n : scene->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
}
}  // namespace

void GameApplication::pauseKey() {
    Director& d = Director::instance();
    // As the Back key: nothing while a fade plays or a scene change waits for the frame's end,
    // so a second press in the same frame cannot push a second pause menu.
    if (d.isEnded() || d.inTransition() || d.hasPendingSceneChange()) return;
    Scene* running = d.runningScene();
    // A level that is not in play, or has no hud yet, falls through to the Back key below.
    if (GameScene* g = layerOf<GameScene>(running); g && g->state() == GameScene::kPlaying && g->hud()) {
        g->hud()->pauseButtonPressed();
        return;
    }
    if (SurviveScene* s = layerOf<SurviveScene>(running); s && s->state() == SurviveScene::kRunning) {
        s->selectMenu();
        return;
    }
    d.backKey();  // the pause menu resumes on Back
}

bool GameApplication::pauseRunUnderWay() {
    Director& d = Director::instance();
    if (d.isEnded() || d.inTransition() || d.hasPendingSceneChange()) return false;
    Scene* running = d.runningScene();
    GameScene* g = layerOf<GameScene>(running);
    SurviveScene* s = layerOf<SurviveScene>(running);
    if (g && g->state() == GameScene::kPlaying && g->hud()) g->hud()->pauseButtonPressed();
    else if (s && s->state() == SurviveScene::kRunning) s->selectMenu();
    else return false;
    d.applyPendingSceneChange();  // on show at once: no step of the run comes before it
    AudioEngine::current()->stopAllEffects();  // the pause's click, not heard on the way back
    return true;
}

bool GameApplication::backEndsGame() {
    Director& d = Director::instance();
    if (d.isEnded()) return true;
    // A fade or a waiting change: the screen the player saw is going, and Back does nothing.
    if (d.inTransition() || d.hasPendingSceneChange()) return false;
    return layerOf<HomeScene>(d.runningScene()) != nullptr;
}

bool GameApplication::jumpKeyJumps() {
    Director& d = Director::instance();
    // A fade or a waiting scene change: the screen the key meant is going.
    if (d.isEnded() || d.inTransition() || d.hasPendingSceneChange()) return false;
    // Under the pause menu the run's layer is not in the running scene: the menu's scene is.
    Scene* running = d.runningScene();
    if (GameScene* g = layerOf<GameScene>(running))
        return g->state() == GameScene::kReady || g->state() == GameScene::kPlaying;
    if (SurviveScene* s = layerOf<SurviveScene>(running))
        return s->state() == SurviveScene::kWaiting || s->state() == SurviveScene::kRunning;
    return false;
}

Scene* GameApplication::makeFirstScene() {
    if (firstSceneMaker()) return firstSceneMaker()();
    return HomeScene::scene();
}

bool GameApplication::applicationDidFinishLaunching() {
    Director& director = Director::instance();
    director.setDesignResolution(Size(960, 640), 0);
    director.setDisplayStats(false);
    director.runWithScene(makeFirstScene());
    installOverlay();
    return true;
}

void GameApplication::installOverlay() {
    Node* overlay = Node::create();
    overlay->addChild(SaveNotice::create());
    MenuFocus* focus = MenuFocus::create();
    focus->setHeldWhile(&jumpKeyJumps);
    overlay->addChild(focus);
    Director::instance().setOverlay(overlay);
}

bool GameApplication::menuKey(MenuKey k) {
    if (jumpKeyJumps()) return false;
    MenuFocus* focus = MenuFocus::inOverlay();
    if (!focus) return false;
    switch (k) {
        case MenuKey::Up: return focus->move(MenuFocus::Move::Up);
        case MenuKey::Down: return focus->move(MenuFocus::Move::Down);
        case MenuKey::Left: return focus->move(MenuFocus::Move::Left);
        case MenuKey::Right: return focus->move(MenuFocus::Move::Right);
        case MenuKey::Next: return focus->move(MenuFocus::Move::Next);
        case MenuKey::Previous: return focus->move(MenuFocus::Move::Previous);
        case MenuKey::Press: return focus->press() || focus->focused();
    }
    return false;
}

bool GameApplication::oneSwitch() { return SettingsStore::instance().getIntegerForKey("oneSwitch", 0) == 1; }

void GameApplication::setOneSwitch(bool on) {
    SettingsStore::instance().setIntegerForKey("oneSwitch", on ? 1 : 0);
    SettingsStore::instance().flush();
}

bool GameApplication::switchKey(bool down) {
    MenuFocus* focus = MenuFocus::inOverlay();
    if (!oneSwitch() || !focus) return false;
    if (!down) {
        focus->switchUp();
        return true;
    }
    if (jumpKeyJumps()) return false;  // the host's tap
    focus->switchDown();
    return true;
}

GameApplication::~GameApplication() {
    // The last chance for a save that failed: the player may have freed the disk since.
    SettingsStore::instance().retryFailedWrite();
}

void GameApplication::applicationDidEnterBackground() {
    // A phone may end the app while it is away without another word.
    SettingsStore::instance().retryFailedWrite();
    Director::instance().stopAnimation();
    AudioEngine::current()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    AudioEngine::current()->resumeBackgroundMusic();
}
