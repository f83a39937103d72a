// The narrow drawing interface between the engine and a platform: load images, draw textured
// quads, clip, present, save a frame. Plain C++; the SDL implementations live in engine/backend/.
// Input and audio are not here: the host and the audio engine deal with those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Math.h"

namespace hd {

// A texture as the backend knows it; 0 means "none" (untextured drawing, or a failed load).
using TextureHandle = uint32_t;

// One picture: the texture rectangle [u0, u1] x [v0, v1] (coordinates in [0, 1], v down the
// image) laid on four corners, in order round it: corners[0] takes the image's bottom-left
// (u0, v1), [1] its bottom-right (u1, v1), [2] its top-right (u1, v0), [3] its top-left (u0, v0).
// Any four corners: turned, flipped or stretched as much as upright. Positions are surface pixels
// at the backend, design units above the Renderer. The colour with alpha multiplies the texture;
// untextured, it is the colour drawn. Plain data, compared byte for byte: no padding.
struct Quad {
    struct Corner {
        float x = 0, y = 0;
    };
    Corner corners[4];
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;

    // The texture coordinates of corner i, as the order above gives them.
    float u(int i) const { return i == 0 || i == 3 ? u0 : u1; }
    float v(int i) const { return i < 2 ? v1 : v0; }
};

enum class BlendMode : uint8_t {
    Alpha,     // straight alpha: src * a + dst * (1 - a)
    Additive,  // src * a + dst
    Multiply,  // src * dst
    Opaque,    // src replaces dst
};

// Nearest blend mode for an OpenGL blend factor pair as particle definitions store them
// (e.g. 770/1 = SRC_ALPHA/ONE is additive, 770/771 is plain alpha).
BlendMode blendModeFromGl(int srcFactor, int dstFactor);

struct ImageSize {
    int width = 0, height = 0;
};

// A rectangle of surface pixels, from the top left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Backend {
public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    // Tells the texture cache that this backend's handles are gone.
    virtual ~Backend();

    // Decodes the image at `path` (a real file path). Returns 0 when it is missing or undecodable;
    // the caller logs. `size` receives the image size in pixels.
    virtual TextureHandle loadTexture(const std::string& path, ImageSize& size) = 0;
    // Decodes `path` again into the same handle (after the surface was re-created).
    virtual bool reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) = 0;
    virtual void freeTexture(TextureHandle h) = 0;
    virtual void setLinearFilter(TextureHandle h, bool linear) = 0;
    // True when the image has no transparent pixel at all (so it may be drawn without blending).
    virtual bool textureIsOpaque(TextureHandle) const { return false; }

    // Starts a frame cleared to black.
    virtual void beginFrame() = 0;
    // Starts a frame whose first draw covers the whole surface with opaque pixels: nothing of the
    // surface needs clearing, only what lies around it (letterbox bars stay black). By default
    // the same as beginFrame.
    virtual void beginCoveredFrame() { beginFrame(); }
    // Whether the surface still holds, unchanged, the last frame drawn on it (a software surface,
    // a 2D canvas), so that the next frame may repaint only what changed. False by default; a
    // backend answers false after anything that spoils its picture (resize, expose, lost context)
    // until it has drawn a whole frame again. A backend that answers true implements the three
    // calls below.
    virtual bool keepsPicture() const { return false; }
    // Starts a frame that repaints parts of the kept picture: the Renderer then draws each part
    // between clip and unclip, and nothing outside them. Only called while keepsPicture().
    virtual void beginPartialFrame() {}
    // Every draw until unclip is clipped to `r` (inside the surface), which is first cleared to
    // black unless `covered` (the first draw is an opaque picture over the whole surface).
    virtual void clip(const PixelRect& r, bool covered) {
        (void)r;
        (void)covered;
    }
    virtual void unclip() {}
    // Whether the frame's first, opaque full-screen picture comes out of a clip as it does drawn
    // whole even when it is stretched (the backend draws it from a copy at the surface's size).
    // When not, a frame whose backdrop is stretched is drawn whole. False by default.
    virtual bool clipsStretchedCoverExactly() const { return false; }
    // Whether every stretched picture comes out of a clip as it does drawn whole (the backend
    // draws each one whole and lets the clip cut it), so that no damage need grow over one.
    virtual bool clipsStretchedQuadsExactly() const { return false; }
    // Quads in surface pixels (origin top-left, y down), drawn in order. texture 0 draws
    // untextured colour.
    virtual void drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) = 0;
    virtual void endFrame() = 0;

    virtual ImageSize surfaceSize() const = 0;
    // Writes the frame drawn since the last beginFrame to a PNG file. False when it cannot.
    virtual bool saveFramePng(const std::string& path) = 0;
    // True once when the backend learnt that its device and textures were lost; the host then
    // reloads every texture (TextureCache::reloadAll).
    virtual bool consumeDeviceLost() { return false; }
};

}  // namespace hd
