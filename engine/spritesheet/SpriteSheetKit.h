// The sprite-sheet kit: sprites made by name from ".pshs" documents, and their named animations.
//
// Document format (JSON):
//   { "format": "pshs", "version": 1,
//     "sheets": { "<sheet>": { "image": "<png>", "sprites": { "<sprite>": [x, y, w, h] } } },
//     "animations": { "<anim>": { "sheet": "<sheet>", "frames": ["<sprite>", ...],
//                                 "delay": 0.08, "repeat": 0 } } }
// Rectangles are in pixels from the image's top-left corner. "repeat" 0 plays forever; N plays
// N times and then holds the last frame. Images are found next to the document first.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"

namespace hd {

struct SheetAnimationPlan;

// A sprite made by the kit; it remembers the animation prepared on it.
class SheetSprite : public Sprite {
public:
    std::shared_ptr<const SheetAnimationPlan> preparedAnimation() const { return prepared_; }

private:
    friend class SpriteSheetKit;
    SheetSprite() = default;
    std::shared_ptr<const SheetAnimationPlan> prepared_;
};

class SpriteSheetKit {
public:
    // The tag of the running animation action on a kit sprite.
    static constexpr int kAnimationTag = 0x5EE7;

    // A new autoreleased sprite showing the named frame at its own size, not attached to
    // anything. A missing document, sheet or sprite logs one line and gives an empty sprite.
    static SheetSprite* createSprite(const std::string& sprite, const std::string& sheet, const std::string& document);
    // Drops the animation prepared before on the sprite, shows the first frame of the named one
    // and leaves it stopped. A name the document lacks only drops the earlier animation.
    static void prepareAnimation(Sprite* sprite, const std::string& animation, const std::string& document);
    // Starts (or restarts) the prepared animation; delays and repetition are the document's.
    static void playAnimation(Sprite* sprite);

    // Forgets the parsed documents (tests that rewrite a document).
    static void purgeCache();
};

}  // namespace hd
