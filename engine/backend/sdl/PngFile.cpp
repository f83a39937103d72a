#include "engine/backend/sdl/PngFile.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/base/AtomicFile.h"

namespace hd {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// Length, type, data and the CRC of type and data; the data is already at the end of `out`,
// after the eight bytes kept for length and type at `start`.
void closeChunk(std::vector<uint8_t>& out, std::size_t start, const char type[4]) {
    const std::size_t length = out.size() - start - 8;
    const uint8_t len[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    std::memcpy(out.data() + start, len, 4);
    std::memcpy(out.data() + start + 4, type, 4);
    const uLong crc = ::crc32(0, out.data() + start + 4, static_cast<uInt>(length + 4));
    put32(out, static_cast<uint32_t>(crc));
}

std::size_t openChunk(std::vector<uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + 8);
    return start;
}

// Deflates what is given onto `out`; `last` ends the stream. Through a small buffer, so the
// output takes the room it needs and nothing the size of the picture is cleared for it.
bool deflateOnto(z_stream& z, const uint8_t* in, std::size_t size, bool last, std::vector<uint8_t>& out) {
    z.next_in = const_cast<uint8_t*>(in);
    z.avail_in = static_cast<uInt>(size);
    uint8_t buffer[1 << 15];
    for (;;) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR) return false;
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (z.avail_out != 0 && (last ? rc == Z_STREAM_END : z.avail_in == 0)) return true;
        if (rc == Z_BUF_ERROR && z.avail_out != 0) return false;  // no progress possible
    }
}

// The rows as PNG wants them (R, G, B, A bytes, each row after its filter byte, 0: none),
// deflated onto `out`. Converted a band of rows at a time: a whole converted copy of a large
// frame cost more, in fresh pages, than compressing it.
bool deflateRows(SDL_Surface* surface, std::vector<uint8_t>& out) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    const int w = surface->w, h = surface->h;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    constexpr int kBand = 32;
    const Uint32 format = surface->format->format;
    std::vector<uint8_t> band(format == SDL_PIXELFORMAT_RGBA32 ? 0 : rowBytes * kBand);
    std::vector<uint8_t> row(rowBytes + 1, 0);
    bool ok = true;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y0 = 0; y0 < h && ok; y0 += kBand) {
        const int rows = std::min(kBand, h - y0);
        const uint8_t* src = pixels + static_cast<std::size_t>(y0) * surface->pitch;
        std::size_t pitch = static_cast<std::size_t>(surface->pitch);
        if (!band.empty()) {
            if (SDL_ConvertPixels(w, rows, format, src, surface->pitch, SDL_PIXELFORMAT_RGBA32, band.data(),
                                  static_cast<int>(rowBytes)) != 0) {
                ok = false;
                break;
            }
            src = band.data();
            pitch = rowBytes;
        }
        for (int r = 0; r < rows && ok; ++r) {
            std::memcpy(row.data() + 1, src + r * pitch, rowBytes);
            ok = deflateOnto(z, row.data(), row.size(), y0 + r + 1 == h, out);
        }
    }
    deflateEnd(&z);
    return ok;
}

}  // namespace

// Written for speed, not size: zlib's fastest level over unfiltered rows costs a fraction of
// libpng's defaults (every row filter tried, then level 6), which were most of the time of a
// simulator run that takes a picture; the file is a plain 8-bit RGBA PNG that every reader
// takes, about as large. In memory, so that writing it can be checked to the last byte.
bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        SDL_SetError("no pixels to encode");
        return false;
    }
    // An indexed surface is expanded whole first; SDL converts no palette a band at a time.
    SDL_Surface* expanded = nullptr;
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
        expanded = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!expanded) return false;
        surface = expanded;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.insert(bytes.end(), kSignature, kSignature + 8);
    std::size_t at = openChunk(bytes);
    put32(bytes, static_cast<uint32_t>(surface->w));
    put32(bytes, static_cast<uint32_t>(surface->h));
    const uint8_t header[5] = {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter choice, no interlace
    bytes.insert(bytes.end(), header, header + 5);
    closeChunk(bytes, at, "IHDR");
    at = openChunk(bytes);
    const bool ok = deflateRows(surface, bytes);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (expanded) SDL_FreeSurface(expanded);
    if (!ok || bytes.size() - at - 8 > std::numeric_limits<int32_t>::max()) {
        bytes.clear();
        SDL_SetError("the compressor failed");
        return false;
    }
    closeChunk(bytes, at, "IDAT");
    at = openChunk(bytes);
    closeChunk(bytes, at, "IEND");
    return true;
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
