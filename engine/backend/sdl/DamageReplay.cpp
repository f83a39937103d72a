/*
 * Stores a partial frame's draw calls so they can be painted again inside the damaged rectangles.
 * begin() empties the store, keep() appends to it, and clipTo() prepares one rectangle before its
 * draws.
 */
#include "engine/backend/sdl/DamageReplay.h"

#include <SDL.h>

namespace hd {

void DamageReplay::begin(SDL_Renderer* renderer, const PixelRect* rects, std::size_t count, bool covered) {
    renderer_ = renderer;
    active_ = true;
    covered_ = covered;
    rects_.assign(rects, rects + count);
    calls_.clear();
    vertices_.clear();
    indices_.clear();
    // A single rectangle is clipped and cleared right away; with several, begin() leaves the clip
    // alone.
    if (count == 1) clipTo(rects_[0]);
}

void DamageReplay::keep(TextureHandle texture, const Vertex* vertices, std::size_t vertexCount, const int* indices,
                        std::size_t indexCount, BlendMode blend) {
    // Offsets are taken before the data is appended, and stay valid when the vectors grow. After a
    // call with 4 vertices and 6 indices, the next is stored at 4 and 6.
    calls_.push_back({texture, blend, vertices_.size(), vertexCount, indices_.size(), indexCount});
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
}

void DamageReplay::clipTo(const PixelRect& r) {
    const SDL_Rect clip{r.x, r.y, r.width, r.height};
    SDL_RenderSetClipRect(renderer_, &clip);
    if (covered_) return;  // the first draw paints every pixel of it
    // SDL_RenderClear would ignore the clip and wipe the whole picture.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &clip);
}

void DamageReplay::unclip() { SDL_RenderSetClipRect(renderer_, nullptr); }

}  // namespace hd
