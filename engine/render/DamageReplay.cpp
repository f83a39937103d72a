/*
 * Records the draws of a partial frame so that end can play them once per rectangle. begin empties
 * the record, and keep copies each draw into shared arrays, with a box for each piece. end tests
 * those boxes to leave out what misses a rectangle.
 */
#include "engine/render/DamageReplay.h"

#include <algorithm>

namespace hd {

void DamageReplay::begin(const PixelRect* rects, std::size_t count, bool covered) {
    active_ = true;
    covered_ = covered;
    rects_.assign(rects, rects + count);
    calls_.clear();
    vertices_.clear();
    indices_.clear();
    pieces_.clear();
    // With several rectangles end sets each clip in turn.
    if (count == 1) clipTo(rects_[0], covered_);
}

void DamageReplay::keep(TextureHandle texture, const Vertex* vertices, std::size_t vertexCount, const int* indices,
                        std::size_t indexCount, BlendMode blend) {
    // The offsets are the array sizes before this call's data is appended, so this must come
    // before the inserts below. Indices stay relative to the call's own first vertex.
    Call call{texture, blend, vertices_.size(), vertexCount, indices_.size(), indexCount, pieces_.size(), 0,
              PixelBox::none()};
    forEachPiece(indices, indexCount, [&](std::size_t first, std::size_t n) {
        const PixelBox box = pieceBox(vertices, indices + first, n);
        pieces_.push_back({first, n, box});
        // Every box counts, even one of no size: the call is skipped only where each piece would be.
        PixelBox& b = call.bounds;
        b.x0 = std::min(b.x0, box.x0), b.y0 = std::min(b.y0, box.y0);
        b.x1 = std::max(b.x1, box.x1), b.y1 = std::max(b.y1, box.y1);
    });
    call.pieceCount = pieces_.size() - call.firstPiece;
    calls_.push_back(call);
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
}

}  // namespace hd
