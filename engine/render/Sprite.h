// A textured rectangle: a whole image, a pixel rectangle of one, or a frame of a sprite sheet.
// Rectangles are in the image's design units (its pixels at 1x, half its pixels in an "@2x"
// file), so the content size is the rectangle's size at any density; the anchor is the centre.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace hd {

class Sprite : public Node {
public:
    // A missing or undecodable file logs one line and gives an empty sprite of size 0.
    static Sprite* create(const std::string& file);
    // A rectangle of the image in design units, origin at the image's top-left corner.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, const std::string& frameName = {});

    Texture* getTexture() const { return texture_.get(); }
    // Shows another rectangle of the same texture; the content size follows it.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    // Shows a frame of an atlas: texture, its rectangle and the frame's name.
    void setDisplayFrame(Texture* texture, const Rect& rect, const std::string& frameName);
    // The image file or the sprite-sheet frame shown.
    const std::string& displayName() const { return name_; }

    void setFlipX(bool f) { flipX_ = f; }
    bool isFlipX() const { return flipX_; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipY() const { return flipY_; }

    // With repeat wrap a rectangle larger than the image tiles it (and the texture is filtered
    // linearly); without, only the part of the rectangle inside the image is drawn.
    void setRepeatWrap(bool on);
    bool isRepeatWrap() const { return repeat_; }
    // With repeat wrap, stretch the image a little along each axis so that a whole number of
    // copies fills the rectangle (at least one): a tiled wall then ends on whole tiles, outlines
    // and all, whatever its size. The content size, and so every bounding box, stays the rectangle's.
    void setRepeatWhole(bool on) { repeatWhole_ = on; }
    bool isRepeatWhole() const { return repeatWhole_; }
    // With repeat whole, along an axis shorter than one image the image's outer `border` units at
    // each end keep their own size (up to a quarter of the side each) and only the rest of the
    // image is squeezed between them: a bar thinner than a tile keeps the tile's outline as the
    // art draws it, and a face between, instead of the whole tile squeezed to slivers.
    void setTileBorder(const Size& border) { tileBorder_ = border; }
    const Size& getTileBorder() const { return tileBorder_; }

    // A backdrop's way of filling the sides a screen wider (or taller) than the design screen
    // shows: across, copies of the picture side by side, each the mirror image of the one
    // beside it (a picture that was never meant to repeat then meets itself without a seam) or
    // repeated as they are (a band that already repeats); up and down, the picture's top and
    // bottom rows carried on where it reaches the design screen's edge (sky above, earth below).
    // Only the sides are drawn so: the design screen shows the picture exactly as without.
    // Upright, unturned pictures only.
    enum class ScreenFill : uint8_t { None, Mirror, Tile };
    void setScreenFill(ScreenFill f) { fill_ = f; }
    ScreenFill screenFill() const { return fill_; }

    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "Sprite"; }
    std::string describeImage() const override { return name_; }

protected:
    Sprite();
    static Sprite* newSprite();
    void initWith(Texture* texture, const Rect& rect, const std::string& name);

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string name_;
    bool flipX_ = false, flipY_ = false;
    bool repeat_ = false;
    bool repeatWhole_ = false;
    Size tileBorder_;
    BlendMode blend_ = BlendMode::Alpha;
    ScreenFill fill_ = ScreenFill::None;
    // Adds the quads that fill the screen's sides beyond the design screen to scratch_.
    void addScreenFill(const Renderer& r, const Affine& toWorld, uint8_t opacity);
    std::vector<Quad> scratch_;
};

}  // namespace hd
