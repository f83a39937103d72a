// One frame's drawing as the Renderer hands it to a backend: every quad in surface pixels,
// gathered into batches of one texture and blend mode. Kept whole until the frame ends, and the
// last frame's kept beside it, so that what changed between them can be found.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Backend.h"

namespace hd {

// A box of surface pixels (from the top left), as floats; empty when x1 <= x0 or y1 <= y0.
struct PixelBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    float area() const { return empty() ? 0.f : (x1 - x0) * (y1 - y0); }
    // The smallest box holding both (an empty one adds nothing).
    PixelBox united(const PixelBox& o) const;
    bool overlaps(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // Grows to hold the point (from none(), the first point makes a box of no size).
    void add(float x, float y);
    static PixelBox none() { return {kFar, kFar, -kFar, -kFar}; }
    static constexpr float kFar = 3.0e38f;
};

// Whether a box drawn may reach a pixel of the rectangle, with a pixel's worth of slack: a
// blit's edge is rounded to whole pixels.
inline bool reaches(const PixelBox& b, const PixelRect& r) {
    return b.x0 - 1 < r.x + r.width && r.x < b.x1 + 1 && b.y0 - 1 < r.y + r.height && r.y < b.y1 + 1;
}

// The box of a quad's corners.
PixelBox quadBox(const Quad& q);

struct DrawBatch {
    TextureHandle texture = 0;
    BlendMode blend = BlendMode::Alpha;
    std::size_t firstQuad = 0, quadCount = 0;
    PixelBox bounds = PixelBox::none();  // of its quads
    ImageSize texturePixels;             // of its texture (0 x 0 untextured)
};

struct DrawList {
    std::vector<Quad> quads;
    std::vector<DrawBatch> batches;
    std::size_t coverBatch = 0;  // the frame is sent from this batch on
    bool covered = false;        // and that batch starts with an opaque full-screen picture
    int width = 0, height = 0;   // of the surface

    // Empties it, keeping the storage.
    void clear();
    // The batches sent to the backend: [coverBatch, batches.size()).
    std::size_t sentCount() const { return batches.size() - coverBatch; }
    const DrawBatch& sent(std::size_t i) const { return batches[coverBatch + i]; }
    const Quad* quadsOf(const DrawBatch& b) const { return quads.data() + b.firstQuad; }
};

}  // namespace hd
