#include "engine/backend/sdl/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/AtomicFile.h"

namespace hd {

// In memory, so that writing it to the file can be checked to the last byte: SDL's own file
// writer does not report a failed flush (a full disk, /dev/full) as an error.
bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& bytes) {
    SDL_RWops* out = SDL_AllocRW();
    if (!out) return false;
    out->hidden.unknown.data1 = &bytes;
    out->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
    };
    out->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
        // libpng only writes forward; a position is asked for but never moved to.
        return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
    };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    out->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
        const auto* b = static_cast<const uint8_t*>(p);
        v->insert(v->end(), b, b + size * n);
        return n;
    };
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    return IMG_SavePNG_RW(surface, out, 1) == 0;
}

bool savePngFile(SDL_Surface* surface, const std::string& path, std::string& problem) {
    std::vector<uint8_t> png;
    if (!encodePng(surface, png)) {
        problem = "cannot encode the frame for " + path + ": " + SDL_GetError();
        return false;
    }
    return replaceRegularFile(path, std::string(png.begin(), png.end()), problem);
}

}  // namespace hd
