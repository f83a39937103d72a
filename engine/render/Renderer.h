// Draws in design units on a Backend. The surface shows the Director's visible rectangle of the
// design plane (the design screen, 960 x 640 unless set otherwise, on a surface of its aspect;
// more of the plane beside it on a wider or taller one), at one scale each way, with y flipped
// because the backend's origin is top-left. Consecutive quads with the same texture and blend mode are
// batched into one backend call. The frame reaches the backend at endFrame, from its last
// opaque full-screen picture on: what that picture covers is never drawn, nor cleared. On a
// backend that keeps its picture, only what changed since the last frame is painted again, one
// rectangle of damage at a time under the backend's clip, each given only the quads that reach it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDamage.h"

namespace hd {

class Texture;

class Renderer {
public:
    explicit Renderer(Backend& backend);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Backend& backend() { return backend_; }

    // Reads the surface size and the Director's design size, clears the frame.
    void beginFrame();
    void endFrame();
    // Closes the batch being gathered: the next draw starts a new one.
    void flush();

    // Quads in design units (corners as Quad says). A null texture draws plain colour; an invalid
    // (0 x 0) texture draws nothing.
    void drawQuads(const Texture* texture, const Quad* quads, std::size_t count, BlendMode blend = BlendMode::Alpha);
    void drawQuad(const Texture* texture, const Quad& quad, BlendMode blend = BlendMode::Alpha) {
        drawQuads(texture, &quad, 1, blend);
    }
    void fillRect(const Rect& r, Color3B color, uint8_t alpha);

    // Where the frame being drawn falls between the last two fixed steps (0 the one before the
    // last, 1 the last): nodes are drawn with their transforms interpolated at it. 1 (the last
    // step as it is) unless the host says otherwise.
    void setStepBlend(float blend) { stepBlend_ = blend; }
    float stepBlend() const { return stepBlend_; }

    Vec2 designToSurface(Vec2 p) const { return {(p.x - visible_.minX()) * sx_, (visible_.maxY() - p.y) * sy_}; }
    // The part of the design plane this frame shows, and the design screen, in design units.
    const Rect& visibleArea() const { return visible_; }
    const Rect& designArea() const { return design_; }
    bool showsBeyondDesign() const { return !(visible_ == design_); }
    // Until the matching pop, draws reach only the design screen (true) or the whole surface
    // (false). Nodes push these for their subtree (Node::DrawArea).
    void pushDrawArea(bool designOnly);
    void popDrawArea();

    struct Stats {
        int batches = 0;    // backend draw calls
        int quads = 0;      // quads gathered
        bool partial = false;  // only the damage was painted
        std::size_t rects = 0;       // how many rectangles of damage (partial frames)
        long long damagedPixels = 0;  // their area (partial frames)
    };
    // Counts of the frame in progress, or of the last one after endFrame.
    const Stats& stats() const { return stats_; }
    // The rectangles the last partial frame painted.
    const FrameDamage& damage() const { return damage_; }

private:
    Backend& backend_;
    float sx_ = 1, sy_ = 1;
    Rect visible_{0, 0, 960, 640}, design_{0, 0, 960, 640};
    std::vector<bool> designOnly_;  // the draw areas pushed; none: the whole surface
    float stepBlend_ = 1;
    // Whether a quad in surface pixels is an opaque picture over the whole surface.
    bool coversSurface(TextureHandle texture, const Quad& surfaceQuad, BlendMode blend) const;

    // Sends the frame gathered: the damage only when the backend kept the last one, else whole.
    void send();
    // One rectangle of damage: clipped to it, the quads that reach it.
    void sendDamage(const PixelRect& r);

    TextureHandle batchTexture_ = 0;
    ImageSize batchTexturePixels_;
    BlendMode batchBlend_ = BlendMode::Alpha;
    // This frame's and the last one's; swapped at endFrame, so their storage is reused.
    DrawList frame_, last_;
    bool haveLast_ = false;          // last_ holds the frame the backend drew last
    uint64_t lastHandleChanges_ = 0;  // the texture cache's count when last_ was drawn
    FrameDamage damage_;
    std::vector<Quad> touching_;  // a batch cut down to the quads that reach a rectangle of damage
    std::size_t batchFirstQuad_ = 0;  // of the batch being gathered
    Stats stats_;
};

}  // namespace hd
