#include "engine/backend/sdl/ImageDecode.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/RegularFile.h"
#include "engine/render/PngCheck.h"
#include "engine/backend/sdl/SdlGeometry.h"

namespace hd {

namespace {

SDL_Surface* decodePng(std::string_view bytes, Uint32 format, std::string& problem) {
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
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(raw, format, 0);
    SDL_FreeSurface(raw);
    if (!converted) problem = std::string("cannot convert the pixels: ") + SDL_GetError();
    return converted;
}

}  // namespace

SDL_Surface* decodePngRgba(std::string_view bytes, std::string& problem) {
    return decodePng(bytes, SDL_PIXELFORMAT_RGBA32, problem);
}

bool hasNoTransparentPixel(SDL_Surface* s) {
    if (!s || s->format->BytesPerPixel != 4 || s->format->Amask == 0) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const Uint32 amask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

SDL_Surface* decodePngFileForDrawing(const std::string& path, std::string& problem, bool& opaque,
                                     uint32_t opaqueFormat) {
    opaque = false;
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return nullptr;
    }
    ImageSize size;
    if (!checkPng(*file.bytes, size, problem)) return nullptr;
    // A file whose pixels would not decode is not handed to the decoder again while its bytes
    // stay the same: each try printed libpng's own error line, once per sprite drawn with it.
    static std::map<std::string, std::pair<std::size_t, std::string>> undecodable;
    const std::size_t fingerprint = std::hash<std::string>{}(*file.bytes);
    if (auto known = undecodable.find(path); known != undecodable.end() && known->second.first == fingerprint) {
        problem = known->second.second;
        return nullptr;
    }
    const DrawShortcuts shortcuts = drawShortcuts();
    SDL_Surface* s =
        decodePng(*file.bytes, shortcuts.blitterFormat ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32, problem);
    if (!s) {
        undecodable[path] = {fingerprint, problem};
        return nullptr;
    }
    undecodable.erase(path);
    opaque = shortcuts.opaqueWithoutBlend && hasNoTransparentPixel(s);
    if (opaque && opaqueFormat != 0 && s->format->format != opaqueFormat) {
        if (SDL_Surface* target = SDL_ConvertSurfaceFormat(s, opaqueFormat, 0)) {
            SDL_FreeSurface(s);
            s = target;
        }
    }
    return s;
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
