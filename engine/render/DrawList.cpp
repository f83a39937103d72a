/*
 * Finds the upright pixel boxes around quads, joins them, and empties a draw list for refilling.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace hd {

PixelBox PixelBox::united(const PixelBox& o) const {
    // Skipped because an empty box's coordinates could still stretch the union.
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

void PixelBox::add(float x, float y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
}

PixelBox quadBox(const Quad& q) {
    PixelBox box = PixelBox::none();
    for (const Quad::Corner& c : q.corners) box.add(c.x, c.y);
    return box;
}

// Cover fields reset too, so no earlier cover outlives its batches.
void DrawList::clear() {
    quads.clear();
    batches.clear();
    coverBatch = 0;
    covered = false;
}

}  // namespace hd
