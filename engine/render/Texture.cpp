#include "engine/render/Texture.h"

#include "engine/render/TextureCache.h"

namespace hd {

Texture::~Texture() { TextureCache::instance().removed(this); }

void Texture::setLinearFilter(bool linear) {
    linear_ = linear;
    Backend* b = TextureCache::instance().backend();
    if (b && handle_) b->setLinearFilter(handle_, linear);
}

}  // namespace hd
