/*
 * Keeps textures of pieces already stretched, tinted or flipped, so that drawing them again is a
 * plain copy. A piece seen for the first time is only noted; its copy is made when it is asked for
 * again in the next frame by frame_, and until then the caller gets null and draws directly.
 * Ordinary pieces live in entries_, the full-screen cover in a slot of its own. Keys hold the
 * source's bare pointer, so forget must be called when a texture goes, or a new one at the same
 * address could match old copies.
 */
#include "engine/backend/sdl/StretchCache.h"

#include <functional>

namespace hd {
namespace {
// Past this many pieces (drawn or only seen) the cache starts again: a screen keeps a few dozen.
constexpr std::size_t kMostEntries = 1024;
// Nor is a copy made of a piece larger than a quarter of a 1920 x 1280 window.
constexpr long kLargestCopy = 960L * 640L;
}  // namespace

std::size_t StretchCache::KeyHash::operator()(const Key& k) const {
    // Multiplying before each xor makes the order of the fields count, so swapped x and y usually
    // hash apart.
    std::size_t h = std::hash<const void*>()(k.texture);
    for (long v : {long(k.x), long(k.y), long(k.w), long(k.h), long(k.width), long(k.height), long(k.tint), long(k.flip)})
        h = h * 1000003u ^ std::hash<long>()(v);
    return h;
}

SDL_Texture* StretchCache::find(SDL_Texture* texture, const SDL_Rect& src, int width, int height, SDL_Color tint,
                                int flip, const SDL_Rect* restoreView) {
    // Widened to long before multiplying, so a large size cannot overflow int. 960 x 640 still
    // passes; 1000 x 700 does not.
    if (width <= 0 || height <= 0 || long(width) * height > kLargestCopy) return nullptr;
    // The tint is packed as red, green, blue: (255, 128, 0) gives 0xff8000. Its alpha is left out,
    // so a fade does not need new copies.
    Key k{texture, src.x, src.y, src.w, src.h, width, height,
          uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b, flip};
    auto it = entries_.find(k);
    if (it == entries_.end()) {
        // This destroys copies handed out earlier, so a caller must draw with its copy before
        // asking for another.
        if (entries_.size() >= kMostEntries) clear();
        entries_.emplace(k, Entry{nullptr, frame_});
        return nullptr;
    }
    // Seen in frame 7, a piece gets its copy in frame 8. A second request within frame 7 makes
    // none, and a first return in frame 9 starts the wait again. A copy once made is returned
    // whatever the gap.
    Entry& e = it->second;
    // Drawn the same way in the frame before: it stays, so a copy pays for itself.
    if (!e.copy && e.lastFrame + 1 == frame_) e.copy = makeCopy(k, restoreView);
    e.lastFrame = frame_;
    return e.copy;
}

SDL_Texture* StretchCache::makeCopy(const Key& k, const SDL_Rect* restoreView) {
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, k.width, k.height);
    if (!copy) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(k.texture, &mode);
    if (SDL_SetRenderTarget(renderer_, copy) != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    // Starts from fully transparent pixels, since a new target's contents are undefined.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Stretched and tinted once, its alpha kept as it is: drawing the copy blends it.
    SDL_SetTextureBlendMode(k.texture, SDL_BLENDMODE_NONE);
    // Each cast keeps the low byte, so 0xff8000 comes apart as 255, 128, 0.
    SDL_SetTextureColorMod(k.texture, Uint8(k.tint >> 16), Uint8(k.tint >> 8), Uint8(k.tint));
    SDL_SetTextureAlphaMod(k.texture, 255);
    const SDL_Rect src{k.x, k.y, k.w, k.h};
    const SDL_FRect dst{0, 0, float(k.width), float(k.height)};
    SDL_RenderCopyExF(renderer_, k.texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(k.flip));
    SDL_SetTextureColorMod(k.texture, 255, 255, 255);
    SDL_SetTextureBlendMode(k.texture, mode);
    // The viewport belongs to the current target, so the window must be the target again before
    // its view is set.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, restoreView);
    return copy;
}

SDL_Texture* StretchCache::findCover(SDL_Texture* texture, const SDL_Rect& src, int width, int height, int flip,
                                     const SDL_Rect* restoreView) {
    if (width <= 0 || height <= 0) return nullptr;
    const Key k{texture, src.x, src.y, src.w, src.h, width, height, 0xffffffu, flip};
    // One slot is enough for one cover. Any change, such as another size, drops the old copy and
    // starts the wait again.
    if (!(k == coverKey_)) {
        if (cover_.copy) SDL_DestroyTexture(cover_.copy);
        coverKey_ = k;
        cover_ = Entry{nullptr, frame_};
        return nullptr;
    }
    if (!cover_.copy && cover_.lastFrame + 1 == frame_) cover_.copy = makeCoverCopy(k, restoreView);
    cover_.lastFrame = frame_;
    return cover_.copy;
}

SDL_Texture* StretchCache::makeCoverCopy(const Key& k, const SDL_Rect* restoreView) {
    Uint32 format = 0;
    if (SDL_QueryTexture(k.texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    // Takes the source's own format, unlike makeCopy. Nothing is cleared first, as the unblended
    // stretch fills the whole copy.
    SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, k.width, k.height);
    if (!copy) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(k.texture, &mode);
    if (SDL_SetRenderTarget(renderer_, copy) != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    // The same stretch, from the same format to the same, as drawing it on the window.
    SDL_SetTextureBlendMode(k.texture, SDL_BLENDMODE_NONE);
    const SDL_Rect src{k.x, k.y, k.w, k.h};
    const SDL_FRect dst{0, 0, float(k.width), float(k.height)};
    SDL_RenderCopyExF(renderer_, k.texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(k.flip));
    SDL_SetTextureBlendMode(k.texture, mode);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, restoreView);
    return copy;
}

void StretchCache::forget(SDL_Texture* texture) {
    if (coverKey_.texture == texture) {
        if (cover_.copy) SDL_DestroyTexture(cover_.copy);
        cover_ = Entry{};
        coverKey_ = Key{};
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.texture == texture) {
            if (it->second.copy) SDL_DestroyTexture(it->second.copy);
            // erase returns the next entry; stepping on from the erased one would be invalid.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t StretchCache::copies() const {
    std::size_t n = 0;
    // Pieces only seen count as 0, and the cover is not included.
    for (const auto& [k, e] : entries_) n += e.copy != nullptr;
    return n;
}

// Also empties the cover slot, so the cover too must be seen in two successive frames again before
// it has a copy.
void StretchCache::clear() {
    for (auto& [k, e] : entries_)
        if (e.copy) SDL_DestroyTexture(e.copy);
    entries_.clear();
    if (cover_.copy) SDL_DestroyTexture(cover_.copy);
    cover_ = Entry{};
    coverKey_ = Key{};
}

}  // namespace hd
