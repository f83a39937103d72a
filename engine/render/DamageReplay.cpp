#include "engine/render/DamageReplay.h"

namespace hd {

void DamageReplay::begin(const PixelRect* rects, std::size_t count, bool covered) {
    active_ = true;
    covered_ = covered;
    rects_.assign(rects, rects + count);
    calls_.clear();
    vertices_.clear();
    indices_.clear();
    if (count == 1) clipTo(rects_[0], covered_);
}

void DamageReplay::keep(TextureHandle texture, const Vertex* vertices, std::size_t vertexCount, const int* indices,
                        std::size_t indexCount, BlendMode blend) {
    calls_.push_back({texture, blend, vertices_.size(), vertexCount, indices_.size(), indexCount});
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
}

}  // namespace hd
