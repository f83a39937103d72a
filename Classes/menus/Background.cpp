#include "menus/Background.h"

#include "engine/render/Sprite.h"

using namespace hd;

bool Background::init() {
    if (!Layer::init()) return false;
    Sprite* picture = Sprite::create("bg6.png");
    picture->setPosition(480, 320);
    picture->setScreenFill(Sprite::ScreenFill::Mirror);
    addChild(picture);
    // The whole screen, even inside a level's layer that keeps its course to the design screen.
    setDrawArea(DrawArea::Screen);
    return true;
}
