// The three operations the game uses from the sprite-sheet kit: make a sprite by name, prepare
// a named animation on it (shown, stopped), play what was prepared.
#pragma once

namespace hd {
class Sprite;
}

namespace SpriteSheet {

// A new sprite showing the named frame at its own size; not attached to any parent.
hd::Sprite* createSprite(const char* sprite, const char* sheet, const char* document);
// Drops any animation prepared before on the sprite and shows the first frame of this one.
void prepareAnimation(hd::Sprite* sprite, const char* animation, const char* document);
// Starts the prepared animation; delays and repetition are the document's.
void playAnimation(hd::Sprite* sprite);

}  // namespace SpriteSheet
