// Copies of image pieces at the size and colour a software renderer keeps drawing them (the
// result screen's scaled, tinted glyphs): SDL's software blitter otherwise stretches and tints
// each of them through temporary surfaces every frame. A piece is copied the second frame in a
// row it is drawn the same way, so a piece that grows or fades frame by frame is never copied.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

namespace hd {

class StretchCache {
public:
    explicit StretchCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~StretchCache() { clear(); }
    StretchCache(const StretchCache&) = delete;
    StretchCache& operator=(const StretchCache&) = delete;

    // The piece `src` of `texture` at width x height pixels, tinted, flipped as asked, with its
    // alpha as the image has it; null when it is not kept (yet). `restoreView` is the viewport
    // to put back after drawing the copy.
    SDL_Texture* find(SDL_Texture* texture, const SDL_Rect& src, int width, int height, SDL_Color tint, int flip,
                      const SDL_Rect* restoreView);
    // The frame's opaque full-screen picture stretched to width x height, in its own pixel
    // format (so the copy has exactly the pixels a stretched blit of it gives); made the second
    // frame in a row it is drawn so, null before. One is kept: a new backdrop replaces it.
    SDL_Texture* findCover(SDL_Texture* texture, const SDL_Rect& src, int width, int height, int flip,
                           const SDL_Rect* restoreView);
    void newFrame() { ++frame_; }
    // Forgets the copies of one image (freed or reloaded), or of all (a lost device).
    void forget(SDL_Texture* texture);
    void clear();
    // How many copies are kept now.
    std::size_t copies() const;

private:
    struct Key {
        SDL_Texture* texture;
        int x, y, w, h, width, height;
        uint32_t tint;
        int flip;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        SDL_Texture* copy = nullptr;
        uint64_t lastFrame = 0;
    };
    SDL_Texture* makeCopy(const Key& k, const SDL_Rect* restoreView);

    SDL_Texture* makeCoverCopy(const Key& k, const SDL_Rect* restoreView);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    Key coverKey_{};
    Entry cover_;
    uint64_t frame_ = 1;
};

}  // namespace hd
