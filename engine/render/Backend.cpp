#include "engine/render/Backend.h"

#include "engine/render/TextureCache.h"

namespace hd {

// The derived part is already destroyed here, so forgetBackend must not call freeTexture through
// this pointer.
Backend::~Backend() { TextureCache::instance().forgetBackend(this); }

BlendMode blendModeFromGl(int src, int dst) {
    constexpr int kZero = 0, kOne = 1, kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kDstColor = 0x0306;
    // Tested before src, so 774/1 (DST_COLOR/ONE) is Additive, while 774/0 goes on to the next
    // test and gives Multiply.
    if (dst == kOne) return BlendMode::Additive;  // SRC_ALPHA/ONE and ONE/ONE both add light
    if (src == kDstColor || (src == kZero && dst == 0x0300 /* SRC_COLOR */)) return BlendMode::Multiply;
    if (src == kOne && dst == kZero) return BlendMode::Opaque;
    // SRC_ALPHA/ONE_MINUS_SRC_ALPHA, ONE/ONE_MINUS_SRC_ALPHA (premultiplied) and the rest.
    (void)kSrcAlpha;
    (void)kOneMinusSrcAlpha;
    return BlendMode::Alpha;
}

}  // namespace hd
