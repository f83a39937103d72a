/*
 * Forwards each call unchanged to hd::SpriteSheetKit and keeps no state here. prepareAnimation has
 * to come before playAnimation, which takes only the sprite and starts what was prepared on it.
 */
#include "sprites/SpriteSheet.h"

#include "engine/spritesheet/SpriteSheetKit.h"

namespace SpriteSheet {

hd::Sprite* createSprite(const char* sprite, const char* sheet, const char* document) {
    return hd::SpriteSheetKit::createSprite(sprite, sheet, document);
}

void prepareAnimation(hd::Sprite* sprite, const char* animation, const char* document) {
    hd::SpriteSheetKit::prepareAnimation(sprite, animation, document);
}

void playAnimation(hd::Sprite* sprite) { hd::SpriteSheetKit::playAnimation(sprite); }

}  // namespace SpriteSheet
