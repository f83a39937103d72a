/*
 * Turns PNG files into SDL surfaces that the caller owns and must free. The bytes are read and
 * checked first, then decoded and converted to the wanted pixel format; a failure gives null and a
 * reason. Decoding for drawing also remembers files that failed, and the cached form adds a store
 * of finished pictures. That store is matched by path, bytes and format, and gives out copies, so
 * a caller may change or free its surface without touching the stored one.
 */
#include "engine/backend/sdl/ImageDecode.h"

#include <functional>
#include <map>
#include <mutex>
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
    // Data that fails this check never reaches the decoder.
    if (!checkPng(bytes, size, problem)) return nullptr;
    // The stream reads straight from bytes without copying, so the view must stay alive until the
    // decode is done.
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
    // PNG files decode to various layouts, palettes among them; after this callers can count on
    // the one they asked for.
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
    // Only 4-byte pixels with an alpha mask can be scanned; anything else counts as not opaque, so
    // it keeps its blending.
    if (!s || s->format->BytesPerPixel != 4 || s->format->Amask == 0) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const Uint32 amask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        // One pixel with alpha below full settles the answer: this loop breaks and the outer one
        // stops on the flag.
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

namespace {

// Checked and decoded in the format drawing wants, or null with the reason.
SDL_Surface* decodeForDrawing(const std::string& path, const std::string& bytes, Uint32 format,
                              std::string& problem) {
    // A file whose pixels would not decode is not handed to the decoder again while its bytes
    // stay the same: each try printed libpng's own error line, once per sprite drawn with it.
    static std::map<std::string, std::pair<std::size_t, std::string>> undecodable;
    // Only a hash is remembered, not the file's bytes. An edited file gives a different one and is
    // tried again.
    const std::size_t fingerprint = std::hash<std::string>{}(bytes);
    if (auto known = undecodable.find(path); known != undecodable.end() && known->second.first == fingerprint) {
        problem = known->second.second;
        return nullptr;
    }
    SDL_Surface* s = decodePng(bytes, format, problem);
    if (!s) {
        undecodable[path] = {fingerprint, problem};
        return nullptr;
    }
    // The file decodes now, so an earlier failure noted under this path is out of date.
    undecodable.erase(path);
    return s;
}

// The choice can change between calls, which is why the cache compares the format as well as the
// bytes.
Uint32 drawingFormat() {
    return drawShortcuts().blitterFormat ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

// Decoded pictures by path, each with the exact bytes it came from.
class PictureCache {
public:
    ~PictureCache() {
        for (auto& [path, e] : entries_) SDL_FreeSurface(e.surface);
    }

    // A copy of the picture decoded from exactly these bytes in this format, or null.
    SDL_Surface* find(const std::string& path, const std::string& bytes, Uint32 format, bool& noTransparent) {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end()) return nullptr;
        Entry& e = it->second;
        // The path is the key, so a changed file or format makes the entry useless; dropping it
        // makes room for the fresh decode.
        if (e.format != format || e.bytes != bytes) {
            drop(it);
            return nullptr;
        }
        SDL_Surface* copy = SDL_DuplicateSurface(e.surface);
        // A failed copy looks like a miss, and the caller simply decodes the file.
        if (!copy) return nullptr;
        noTransparent = e.noTransparent;
        ++hits_;
        return copy;
    }

    // Keeps a copy of s; the oldest pictures make room, and one larger than the whole budget is not kept.
    void keep(const std::string& path, const std::string& bytes, Uint32 format, SDL_Surface* s, bool noTransparent) {
        const std::size_t pixels = static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h);
        // Tested before evicting, or one huge picture would empty the cache and still not fit.
        if (pixels > kMostCachedPictureBytes) return;
        std::lock_guard<std::mutex> hold(mutex_);
        // Removed through drop() so that its surface is freed and its size leaves the total before
        // the new entry replaces it.
        if (auto it = entries_.find(path); it != entries_.end()) drop(it);
        // With a budget of 100 and pictures of 60 and then 30, a new one of 20 would make 110, so
        // the 60 goes and the total ends at 50.
        while (!entries_.empty() && pixelBytes_ + pixels > kMostCachedPictureBytes) {
            auto oldest = entries_.begin();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->second.stamp < oldest->second.stamp) oldest = it;
            drop(oldest);
        }
        SDL_Surface* copy = SDL_DuplicateSurface(s);
        if (!copy) return;
        // The stamp records when a picture was stored. find() does not renew it, so age decides
        // what is evicted, not use.
        entries_[path] = Entry{bytes, format, copy, noTransparent, pixels, ++stamp_};
        pixelBytes_ += pixels;
    }

    PictureCacheFigures figures() {
        std::lock_guard<std::mutex> hold(mutex_);
        return {entries_.size(), pixelBytes_, hits_};
    }

private:
    struct Entry {
        std::string bytes;
        Uint32 format = 0;
        SDL_Surface* surface = nullptr;
        bool noTransparent = false;
        std::size_t pixelBytes = 0;
        std::uint64_t stamp = 0;
    };
    // Callers hold mutex_ already, and taking it again here would lock up. The size is subtracted
    // before the erase destroys the entry.
    void drop(std::map<std::string, Entry>::iterator it) {
        SDL_FreeSurface(it->second.surface);
        pixelBytes_ -= it->second.pixelBytes;
        entries_.erase(it);
    }

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::size_t pixelBytes_ = 0;
    std::size_t hits_ = 0;
    std::uint64_t stamp_ = 0;
};

PictureCache& pictureCache() {
    static PictureCache cache;
    return cache;
}

}  // namespace

SDL_Surface* decodePngFileForDrawing(const std::string& path, std::string& problem, bool& opaque,
                                     uint32_t opaqueFormat) {
    opaque = false;
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return nullptr;
    }
    SDL_Surface* s = decodeForDrawing(path, *file.bytes, drawingFormat(), problem);
    if (!s) return nullptr;
    // With the shortcut off the scan is skipped and the picture is reported as not opaque, so it
    // is drawn with blending.
    opaque = drawShortcuts().opaqueWithoutBlend && hasNoTransparentPixel(s);
    // An opaque picture loses nothing in a format without alpha. If the conversion fails, the
    // first surface is still good and is returned.
    if (opaque && opaqueFormat != 0 && s->format->format != opaqueFormat) {
        if (SDL_Surface* target = SDL_ConvertSurfaceFormat(s, opaqueFormat, 0)) {
            SDL_FreeSurface(s);
            s = target;
        }
    }
    return s;
}

SDL_Surface* decodePngFileForDrawingCached(const std::string& path, std::string& problem, bool& opaque) {
    opaque = false;
    // Read every time: comparing the bytes is what lets a changed file be decoded again.
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return nullptr;
    }
    const Uint32 format = drawingFormat();
    bool noTransparent = false;
    SDL_Surface* s = pictureCache().find(path, *file.bytes, format, noTransparent);
    if (!s) {
        s = decodeForDrawing(path, *file.bytes, format, problem);
        if (!s) return nullptr;
        // Scanned whatever the shortcut says, because the answer is stored with the picture and
        // the shortcut may be on at a later hit.
        noTransparent = hasNoTransparentPixel(s);
        pictureCache().keep(path, *file.bytes, format, s, noTransparent);
    }
    opaque = drawShortcuts().opaqueWithoutBlend && noTransparent;
    return s;
}

PictureCacheFigures pictureCacheFigures() { return pictureCache().figures(); }

// Proves the pixels decode by doing it in full, then throws them away; width and height are
// written only on success.
bool decodesAsPng(std::string_view bytes, int& width, int& height, std::string& problem) {
    SDL_Surface* s = decodePngRgba(bytes, problem);
    if (!s) return false;
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    return true;
}

// Goes around both the cache and the memory of failed files, so each call decodes anew.
SDL_Surface* decodePngFileRgba(const std::string& path, std::string& problem) {
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) {
        problem = file.problem;
        return nullptr;
    }
    return decodePngRgba(*file.bytes, problem);
}

}  // namespace hd
