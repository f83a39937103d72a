#include "app/GameApplication.h"

#include "app/ProgressKeys.h"

#include "level/GameScene.h"
#include "menus/HomeScene.h"
#include "survival/SurviveScene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

using namespace hd;

namespace {
std::function<Scene*()>& firstSceneMaker() {
    static std::function<Scene*()> make;
    return make;
}
}  // namespace

void GameApplication::setFirstScene(std::function<Scene*()> make) { firstSceneMaker() = std::move(make); }

void GameApplication::startOn(int level, bool survival) {
    if (level > 0)
        setFirstScene([level] { return GameScene::sceneWithLevel(level); });
    else if (survival)
        setFirstScene([] { return SurviveScene::scene(); });
    else
        setFirstScene(nullptr);
}

Scene* GameApplication::makeFirstScene() {
    if (firstSceneMaker()) return firstSceneMaker()();
    return HomeScene::scene();
}

bool GameApplication::applicationDidFinishLaunching() {
    hd::StoreMerge::setRule(&progressKeyMerge);  // before the first save can merge
    Director& director = Director::instance();
    director.setDesignResolution(Size(960, 640), 0);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(makeFirstScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    AudioEngine::current()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    AudioEngine::current()->resumeBackgroundMusic();
}
