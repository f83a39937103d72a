#include "engine/backend/sdl/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/RegularFile.h"
#include "engine/render/PngCheck.h"

namespace hd {

SDL_Surface* decodePngRgba(std::string_view bytes, std::string& problem) {
    ImageSize size;
    if (!checkPng(bytes, size, problem)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        problem = std::string("cannot read from memory: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* raw = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!raw) {
        problem = std::string("PNG decoder failed: ") + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) problem = std::string("cannot convert to RGBA: ") + SDL_GetError();
    return rgba;
}

bool decodesAsPng(std::string_view bytes, int& width, int& height, std::string& problem) {
    SDL_Surface* s = decodePngRgba(bytes, problem);
    if (!s) return false;
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    return true;
}

SDL_Surface* decodePngFileRgba(const std::string& path, std::string& problem) {
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return nullptr;
    }
    return decodePngRgba(*file.bytes, problem);
}

}  // namespace hd
