// The level list: pages of eight level blocks with their locks and stars, paging buttons and the
// way home. Choosing an open level starts it.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

namespace hd {
class Label;
}

class SelectLevelScene : public hd::Layer {
public:
    static constexpr int kLevelCount = 50;
    static constexpr int kPerPage = 8;

    static SelectLevelScene* create() { return hd::createLayer<SelectLevelScene>(); }
    static hd::Scene* scene();
    bool init() override;

    void setPage(int page);
    void selectNext();
    void selectBack();
    void home();
    void selectInGame(hd::Node* sender);
    void keyBackClicked() override { home(); }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return (kLevelCount + kPerPage - 1) / kPerPage; }

private:
    void createMenu();
    void showPageLabel();

    std::vector<hd::Menu*> pages_;  // children of the layer
    hd::MenuItem* nextButton_ = nullptr;
    hd::MenuItem* backButton_ = nullptr;
    hd::Label* pageLabel_ = nullptr;
    bool busy_ = false;
    int currentPage_ = 1;
};
