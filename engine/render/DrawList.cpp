/*
 * Works out boxes around points and vertices, and empties a frame's list for reuse.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace hd {

// Empty boxes are passed over because their corners would still count: one of no size at 0 would
// stretch 50..60 to 0..60.
PixelBox PixelBox::united(const PixelBox& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

void PixelBox::add(float x, float y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
}

PixelBox pieceBox(const Vertex* vertices, const int* indices, std::size_t count) {
    PixelBox box = PixelBox::none();
    for (std::size_t k = 0; k < count; ++k) box.add(vertices[indices[k]].x, vertices[indices[k]].y);
    return box;
}

void DrawList::clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    coverBatch = 0;
    covered = false;
}

}  // namespace hd
