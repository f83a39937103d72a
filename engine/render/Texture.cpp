/*
 * Reports a dying texture to the cache, which frees its handle, and passes filter changes to the
 * backend.
 */
#include "engine/render/Texture.h"

#include "engine/render/TextureCache.h"

namespace hd {

Texture::~Texture() { TextureCache::instance().removed(this); }

void Texture::setLinearFilter(bool linear) {
    if (linear == linear_) return;
    // Stored even without a handle; the cache's load applies it later.
    linear_ = linear;
    TextureCache& cache = TextureCache::instance();
    Backend* b = cache.backend();
    if (b && handle_) {
        b->setLinearFilter(handle_, linear);
        ++cache.handleChanges_;
    }
}

}  // namespace hd
