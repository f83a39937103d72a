#include "engine/render/DamageReplay.h"

#include <algorithm>

namespace hd {

void DamageReplay::begin(const PixelRect* rects, std::size_t count, bool covered) {
    active_ = true;
    covered_ = covered;
    rects_.assign(rects, rects + count);
    calls_.clear();
    quads_.clear();
    boxes_.clear();
    if (count == 1) clipTo(rects_[0], covered_);
}

void DamageReplay::keep(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) {
    Call call{texture, blend, quads_.size(), count, PixelBox::none()};
    for (std::size_t i = 0; i < count; ++i) {
        const PixelBox box = quadBox(quads[i]);
        boxes_.push_back(box);
        // Every box counts, even one of no size: the call is skipped only where each quad would be.
        PixelBox& b = call.bounds;
        b.x0 = std::min(b.x0, box.x0), b.y0 = std::min(b.y0, box.y0);
        b.x1 = std::max(b.x1, box.x1), b.y1 = std::max(b.y1, box.y1);
    }
    calls_.push_back(call);
    quads_.insert(quads_.end(), quads, quads + count);
}

}  // namespace hd
