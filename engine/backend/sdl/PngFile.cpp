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

// The rows of an RGBA32 surface, each after its filter byte (0: none), deflated onto `out`.
bool deflateRows(SDL_Surface* rgba, std::vector<uint8_t>& out) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<uint8_t> row(rowBytes + 1, 0);
    // Room for the whole stream at once; grown only if zlib's bound were ever short.
    std::size_t used = out.size();
    out.resize(used + deflateBound(&z, static_cast<uLong>(row.size() * rgba->h)));
    bool ok = true;
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h && ok; ++y) {
        std::memcpy(row.data() + 1, pixels + static_cast<std::size_t>(y) * rgba->pitch, rowBytes);
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const bool last = y + 1 == rgba->h;
        for (;;) {
            if (used == out.size()) out.resize(out.size() + (std::size_t{1} << 20));
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - used, std::numeric_limits<uInt>::max()));
            const uInt room = z.avail_out;
            const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            used += room - z.avail_out;
            if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && z.avail_out != 0)) {
                ok = false;
                break;
            }
            if (last ? rc == Z_STREAM_END : z.avail_in == 0) break;
        }
    }
    deflateEnd(&z);
    out.resize(used);
    return ok;
}

}  // namespace

// Written for speed, not size: zlib's fastest level over unfiltered rows costs a fraction of
// libpng's defaults (every row filter tried, then level 6), which were most of the time of a
// simulator run that takes a picture; the file is a plain 8-bit RGBA PNG that every reader
// takes, a few times larger. In memory, so that writing it can be checked to the last byte.
bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        SDL_SetError("no pixels to encode");
        return false;
    }
    // A pass of SDL's converter gives the byte order PNG wants (R, G, B, A) from any format.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.insert(bytes.end(), kSignature, kSignature + 8);
    std::size_t at = openChunk(bytes);
    put32(bytes, static_cast<uint32_t>(rgba->w));
    put32(bytes, static_cast<uint32_t>(rgba->h));
    const uint8_t header[5] = {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter choice, no interlace
    bytes.insert(bytes.end(), header, header + 5);
    closeChunk(bytes, at, "IHDR");
    at = openChunk(bytes);
    const bool ok = deflateRows(rgba, bytes);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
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
