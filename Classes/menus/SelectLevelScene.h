// The level list: seven pages of eight level blocks with their locks and stars, the star total,
// buttons to page through and to go home. Choosing an open level plays a short animation and
// starts it. Built afresh from the store every time it opens.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace hd {
class Label;
class Menu;
class MenuItem;
}  // namespace hd

class SelectLevelScene : public hd::Layer {
public:
    static constexpr int kPerPage = 8;

    static SelectLevelScene* create() { return hd::createLayer<SelectLevelScene>(); }
    // A new scene holding a new level list.
    static hd::Scene* scene();
    bool init() override;

    void createBackground();
    // Buttons, pages, star total; opens on the page of the last level started.
    void createMenu();
    void resetPage();
    // Jumps to a page without animation.
    void setPage(int page);
    // Slides to a page; busy while it slides.
    void selectPage(int page);
    void selectNext();
    // The previous page, or home from page 1.
    void selectBack();
    void home();
    // A level block was pressed: the others spin away, it grows to the centre, the level starts.
    void selectInGame(hd::Node* sender);
    void selectLevel();
    void busy() { busy_ = true; }
    void free() { busy_ = false; }
    void keyBackClicked() override { home(); }

    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    int levelCount() const { return levelCount_; }
    bool isBusy() const { return busy_; }
    int selectedLevel() const { return selectedLevel_; }
    hd::Label* pageLabel() const { return pageLabel_; }
    hd::Label* starTotalLabel() const { return starTotalLabel_; }
    // The last level started, as the screen read it to choose its first page (1 when none).
    int lastLevel() const { return lastLevel_; }

private:
    void showPageLabel(int page);

    hd::Menu* topMenu_ = nullptr;      // held by the node tree, like everything below
    std::vector<hd::Menu*> pages_;     // page p at index p - 1; also children of the layer
    hd::MenuItem* nextButton_ = nullptr;
    hd::MenuItem* previousButton_ = nullptr;
    hd::Label* pageLabel_ = nullptr;
    hd::Label* starTotalLabel_ = nullptr;
    bool busy_ = false;
    int currentPage_ = 1;
    int levelCount_ = 50;
    int pageCount_ = 7;
    int selectedLevel_ = 0;
    int lastLevel_ = 1;
};
