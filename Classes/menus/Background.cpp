/*
 * Fills a layer with one picture centred on (480, 320) and nothing else.
 */
#include "menus/Background.h"

#include "engine/render/Sprite.h"

using namespace hd;

bool Background::init() {
    if (!Layer::init()) return false;
    Sprite* picture = Sprite::create("bg6.png");
    picture->setPosition(480, 320);
    addChild(picture);
    return true;
}
