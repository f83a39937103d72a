/*
 * Builds the level list once, as a row of menus one page width apart, then changes pages by moving
 * those menus sideways. Locks, stars and the starting page are read from the stores while the
 * menus are built. After that, button callbacks drive everything: paging slides two menus, and
 * choosing a block records its level from its tag, plays the exit animation and replaces the
 * scene. The busy flag ties these paths together: a slide clears it when done, while going home or
 * choosing a level leaves it set until the scene is gone.
 */
#include "menus/SelectLevelScene.h"

#include "widgets/IdleMotion.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/actions/Actions.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "level/GameScene.h"
#include "menus/HomeScene.h"
#include "sprites/SpriteSheet.h"

using namespace hd;

namespace {

constexpr float kPageWidth = 960;
// Where the next button waits while the last page shows, and where both paging buttons go
// once a level is chosen: off the screen, so they cannot be pressed.
const Vec2 kNextHidden(-200, 0);
const Vec2 kPagingGone(880, -80);

void click() { GameSound::sharedGameSound()->playEffectSound("button.mp3"); }

// The format must take exactly one int. Text beyond 31 characters would be cut off, not overflow
// the buffer.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

Scene* SelectLevelScene::scene() {
    Scene* s = Scene::create();
    // If the layer fails to initialise, the caller still gets a scene, but an empty one.
    if (SelectLevelScene* layer = create()) s->addChild(layer);
    return s;
}

bool SelectLevelScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    busy_ = false;
    createBackground();
    createMenu();
    return true;
}

void SelectLevelScene::createBackground() {
    Sprite* bg = Sprite::create("bg2.png");
    bg->setPosition(480, 320);
    bg->setScreenFill(Sprite::ScreenFill::Mirror);
    addChild(bg, 2);
}

void SelectLevelScene::createMenu() {
    topMenu_ = Menu::create();
    topMenu_->setPosition(0, 0);
    addChild(topMenu_, 8);
    MenuItem* homeButton = MenuItemImage::create("button-home.png", "button-home-sel.png", [this](Node*) { home(); });
    homeButton->setPosition(60, 580);
    homeButton->setScreenAnchor({0, 1});
    topMenu_->addItem(homeButton);

    Sprite* dragon = Sprite::create("dragon.png");
    dragon->setPosition(840, 360);
    dragon->runAction(idle::bobbing(10, 0.8f));
    addChild(dragon, 7);

    previousButton_ = MenuItemSprite::create(Sprite::create("level_btnpre.png"), Sprite::create("level_btnpre_hv.png"),
                                             nullptr, [this](Node*) { selectBack(); });
    previousButton_->setPosition(80, 110);
    topMenu_->addItem(previousButton_);
    nextButton_ = MenuItemSprite::create(Sprite::create("level_btnnext.png"), Sprite::create("level_btnnext_hv.png"),
                                         nullptr, [this](Node*) { selectNext(); });
    nextButton_->setPosition(880, 110);
    topMenu_->addItem(nextButton_);

    levelCount_ = 50;
    // Rounds up so that a part-filled page counts: (50 + 7) / 8 gives 7.
    pageCount_ = (levelCount_ + kPerPage - 1) / kPerPage;
    pageLabel_ = Label::create(numbered("8/%d", levelCount_), "hobo-24.fnt");
    pageLabel_->setPosition(360, 580);
    addChild(pageLabel_, 6);

    int level = 0;
    int totalStars = 0;
    MenuItem* newestOpen = nullptr;
    for (int p = 1; p <= pageCount_; ++p) {
        Menu* page = Menu::create();
        // Page 1 starts on the screen and each later one a further 960 to the right, which matches
        // currentPage_ being 1.
        page->setPosition((p - 1) * kPageWidth, 0);
        // The pages beside the one shown wait off the design screen: not on a wider screen's sides.
        page->setDrawArea(DrawArea::Design);
        addChild(page, 6, 1000 + p);
        pages_.push_back(page);
        // The last page takes what the full ones leave: 50 - 8 * 6 = 2 blocks.
        int blocks = p < pageCount_ ? kPerPage : levelCount_ - kPerPage * (pageCount_ - 1);
        for (int k = 0; k < blocks; ++k) {
            ++level;
            bool open = Global::sharedGlobal()->levelOpen(level);
            auto choose = [this](Node* sender) { selectInGame(sender); };
            MenuItemImage* block = open ? MenuItemImage::create("img-map-block.png", "img-map-block-sel.png", choose)
                                        : MenuItemImage::create("img-map-block-dis.png", "img-map-block-dis.png", choose);
            if (!open) block->setEnabled(false);
            // Levels are visited in ascending order, so the last one stored here is the highest
            // open level.
            if (open) newestOpen = block;
            block->setAnchorPoint({0.5f, 0.5f});
            // Four columns, filled left to right and then downwards: k = 5 is column 1, row 1, at
            // (280, 268).
            block->setPosition(120 + 160.f * (k % 4), 460 - 192.f * (k / 4));
            block->runAction(idle::bobbing(4, 0.6f));
            // selectInGame gets the level back by taking 100 off this tag, so the two must change
            // together.
            page->addChild(block, 0, 100 + level);

            Label* number = Label::create(numbered("%d", level), "hobo-32.fnt");
            number->setPosition(72, 74);
            // The tags of the number and the star row lie above 999, which is how selectInGame
            // finds them to hide them.
            block->addChild(number, 0, 2000 + k);

            // A locked level shows no stars, whatever the store holds for it, and adds none.
            int stars = 0;
            if (open) {
                stars = Global::sharedGlobal()->userGetStarForLevel(level);
                totalStars += stars;
            }
            Sprite* starRow = SpriteSheet::createSprite(numbered("star%d", stars).c_str(), "star", "nap-star.pshs");
            starRow->setScale(0.6f);
            starRow->setPosition(74, 0);
            block->addChild(starRow, 3, 1000 + k);
        }
    }
    // The newest level opened is the one a player most likely comes to play.
    if (newestOpen) newestOpen->setFocusFirst(true);
    // Has to come before setPage, which shifts the pages relative to currentPage_, and they have
    // just been laid out for page 1.
    resetPage();
    Global::sharedGlobal()->userSetTotalStar(totalStars);

    Sprite* starIcon = Sprite::create("mariostar.png");
    starIcon->setScale(2);
    starIcon->setPosition(600, 580);
    addChild(starIcon, 99);
    starTotalLabel_ = Label::create(numbered("%d", totalStars), "hobo-24.fnt");
    starTotalLabel_->setAnchorPoint({0, 0.5f});
    starTotalLabel_->setPosition(620, 580);
    addChild(starTotalLabel_, 6);

    // A level number past the last (an unknown level was started) opens the last page rather
    // than a page that does not exist.
    int last = std::clamp(SettingsStore::instance().getIntegerForKey("userDefaultCurentLevel", 0), 1, levelCount_);
    lastLevel_ = last;
    // Rounds up to the page holding the level: level 8 gives 1, level 9 gives 2.
    int page = (last + kPerPage - 1) / kPerPage;
    setPage(page);
    showPageLabel(page);
    if (page == pageCount_) nextButton_->setPosition(kNextHidden);
}

void SelectLevelScene::resetPage() { currentPage_ = 1; }

// Shifts the whole row by the same distance: from page 1 to 3, dx is -1920 and page 3 lands at x =
// 0. This relies on the even spacing from createMenu, which selectPage gives up by moving only two
// pages.
void SelectLevelScene::setPage(int page) {
    float dx = (currentPage_ - page) * kPageWidth;
    for (Menu* m : pages_) m->setPosition(m->getPosition() + Vec2(dx, 0));
    currentPage_ = page;
}

void SelectLevelScene::showPageLabel(int page) {
    // The label counts levels, not pages: page 2 of 7 reads 16/50, and the part-filled last page
    // reads 50/50 instead of 56/50.
    int shownUpTo = page == pageCount_ ? levelCount_ : kPerPage * page;
    pageLabel_->setString(std::to_string(shownUpTo) + "/" + std::to_string(levelCount_));
}

// The page must lie between 1 and pageCount_, since it indexes pages_ directly; selectNext and
// selectBack see to that.
void SelectLevelScene::selectPage(int page) {
    if (busy_) return;
    click();
    // Tests the page being left, so it hides the button when going from 6 to 7, but also when
    // going back from 7; selectBack puts it back afterwards.
    if (currentPage_ >= pageCount_ - 1) nextButton_->setPosition(kNextHidden);
    Menu* leaving = pages_[currentPage_ - 1];
    Menu* coming = pages_[page - 1];
    float direction = currentPage_ < page ? -1.f : 1.f;
    // The incoming page is placed explicitly, because earlier slides may have left it anywhere.
    // Going forward, direction is -1: it starts at 960 and both pages move by -960, ending at 0
    // and -960.
    coming->setPosition(-direction * kPageWidth, 0);
    leaving->runAction(MoveBy::create(0.8f, Vec2(direction * kPageWidth, 0)));
    coming->runAction(MoveBy::create(0.8f, Vec2(direction * kPageWidth, 0)));
    showPageLabel(page);
    currentPage_ = page;
    busy();
    // A little longer than the slide, so no press lands on a page still moving.
    runAction(Sequence::create(DelayTime::create(0.9f), CallFunc::create([this] { free(); })));
}

void SelectLevelScene::selectNext() {
    // The next button is off the screen on the last page; this keeps a stray call from paging on.
    if (currentPage_ >= pageCount_) return;
    selectPage(currentPage_ + 1);
}

void SelectLevelScene::selectBack() {
    // The flag is only tested here, not set: home and selectPage test it again and would return at
    // once.
    if (busy_) return;
    click();
    if (currentPage_ == 1) {
        home();
    } else {
        selectPage(currentPage_ - 1);
    }
    // Must follow selectPage, which hides the button when the last page is left.
    nextButton_->setPosition(880, 105);
}

void SelectLevelScene::home() {
    if (busy_) return;
    // Not cleared again, so further presses during the fade do nothing.
    busy_ = true;
    click();
    Director::instance().replaceSceneWithFade(HomeScene::scene(), 0.5f);
}

void SelectLevelScene::selectInGame(Node* sender) {
    if (busy_) return;
    busy_ = true;  // for good: the level starts after the animation
    click();
    Menu* page = pages_[currentPage_ - 1];
    // Stops the other blocks of this page from being pressed while they spin away.
    page->setEnabled(false);
    selectedLevel_ = sender->getTag() - 100;

    for (Node* block : page->getChildren()) {
        if (block == sender) continue;
        for (Node* child : block->getChildren())
            if (child->getTag() > 999) child->setVisible(false);
        block->stopAllActions();
        block->runAction(Spawn::create(RotateBy::create(0.5f, 360), FadeOut::create(0.5f)));
    }
    // The idle motion ends first so that it does not run alongside the move. The shown page stands
    // at x = 0, so (480, 320) within it is also the centre of the design screen.
    sender->stopAllActions();
    sender->runAction(Spawn::create(ScaleTo::create(0.8f, 2.0f), MoveTo::create(0.5f, Vec2(480, 320))));

    nextButton_->setPosition(kPagingGone);
    previousButton_->setPosition(kPagingGone);
    // One second outlasts the longest of the animations, the 0.8 second growth, so the level
    // starts only after they finish.
    runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] { selectLevel(); })));
}

void SelectLevelScene::selectLevel() {
    Director::instance().replaceScene(GameScene::sceneWithLevel(selectedLevel_));
}
