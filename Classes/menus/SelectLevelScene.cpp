#include "menus/SelectLevelScene.h"

#include <algorithm>
#include <cstdio>

#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "level/GameScene.h"
#include "menus/HomeScene.h"
#include "sprites/SpriteSheet.h"

using namespace hd;

namespace {
void click() { GameSound::sharedGameSound()->playEffectSound("button.mp3"); }

int stored(const char* format, int level) {
    char key[32];
    std::snprintf(key, sizeof key, format, level);
    return SettingsStore::instance().getIntegerForKey(key, 0);
}
}  // namespace

Scene* SelectLevelScene::scene() {
    Scene* s = Scene::create();
    s->addChild(create());
    return s;
}

bool SelectLevelScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    busy_ = false;
    Sprite* bg = Sprite::create("bg2.png");
    bg->setPosition(480, 320);
    addChild(bg, 2);
    createMenu();
    return true;
}

void SelectLevelScene::createMenu() {
    Menu* top = Menu::create();
    top->setPosition(0, 0);
    addChild(top, 8);
    MenuItem* homeButton = MenuItemImage::create("button-home.png", "button-home-sel.png", [this](Node*) { home(); });
    homeButton->setPosition(60, 580);
    top->addItem(homeButton);
    backButton_ = MenuItemImage::create("level_btnpre.png", "level_btnpre_hv.png", [this](Node*) { selectBack(); });
    backButton_->setPosition(80, 110);
    top->addItem(backButton_);
    nextButton_ = MenuItemImage::create("level_btnnext.png", "level_btnnext_hv.png", [this](Node*) { selectNext(); });
    nextButton_->setPosition(880, 110);
    top->addItem(nextButton_);

    pageLabel_ = Label::create("", "hobo-24.fnt");
    pageLabel_->setPosition(360, 580);
    addChild(pageLabel_, 6);

    int n = 0, total = 0;
    for (int p = 1; p <= pageCount(); ++p) {
        Menu* page = Menu::create();
        page->setPosition((p - 1) * 960.f, 0);
        addChild(page, 6, 1000 + p);
        pages_.push_back(page);
        int blocks = std::min(kPerPage, kLevelCount - n);
        for (int k = 0; k < blocks; ++k) {
            ++n;
            bool open = n == 1 || stored("lock%d", n) != 0;
            MenuItemImage* block =
                open ? MenuItemImage::create("img-map-block.png", "img-map-block-sel.png",
                                             [this](Node* s) { selectInGame(s); })
                     : MenuItemImage::create("img-map-block-dis.png", "img-map-block-dis.png", [](Node*) {});
            block->setEnabled(open);
            block->setTag(100 + n);
            block->setPosition(120 + 160.f * (k % 4), 460 - 192.f * (k / 4));
            page->addChild(block, 0, 100 + n);
            char text[16];
            std::snprintf(text, sizeof text, "%d", n);
            Label* number = Label::create(text, "hobo-32.fnt");
            number->setPosition(72, 74);
            block->addChild(number, 0, 2000 + k);
            int s = open ? std::clamp(stored("star%d", n), 0, 5) : 0;
            if (open) total += s;
            char frame[16];
            std::snprintf(frame, sizeof frame, "star%d", s);
            Sprite* starRow = SpriteSheet::createSprite(frame, "star", "nap-star.pshs");
            starRow->setScale(0.6f);
            starRow->setPosition(74, 0);
            block->addChild(starRow, 3, 1000 + k);
        }
    }
    Global::sharedGlobal()->userSetTotalStar(total);
    currentPage_ = 1;
    int last = std::max(1, SettingsStore::instance().getIntegerForKey("userDefaultCurentLevel", 0));
    setPage((std::min(last, kLevelCount) + kPerPage - 1) / kPerPage);
}

void SelectLevelScene::showPageLabel() {
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d", std::min(currentPage_ * kPerPage, kLevelCount), kLevelCount);
    pageLabel_->setString(text);
    nextButton_->setPosition(currentPage_ == pageCount() ? Vec2(-200, 0) : Vec2(880, 110));
}

void SelectLevelScene::setPage(int page) {
    float dx = (currentPage_ - page) * 960.f;
    for (Menu* m : pages_) m->setPosition(m->getPosition() + Vec2(dx, 0));
    currentPage_ = page;
    showPageLabel();
}

void SelectLevelScene::selectNext() {
    if (busy_ || currentPage_ >= pageCount()) return;
    click();
    setPage(currentPage_ + 1);
}

void SelectLevelScene::selectBack() {
    if (busy_) return;
    if (currentPage_ == 1) {
        home();
        return;
    }
    click();
    setPage(currentPage_ - 1);
}

void SelectLevelScene::home() {
    if (busy_) return;
    busy_ = true;
    click();
    Director::instance().replaceSceneWithFade(HomeScene::scene(), 0.5f);
}

void SelectLevelScene::selectInGame(Node* sender) {
    if (busy_) return;
    busy_ = true;
    click();
    Director::instance().replaceScene(GameScene::sceneWithLevel(sender->getTag() - 100));
}
