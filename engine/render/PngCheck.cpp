/*
 * Walks a PNG chunk by chunk without unpacking any pixels. checkPng tests the signature and the
 * file size, then moves an offset from chunk to chunk, proving that a chunk's bounds lie inside
 * the file before its data or checksum is read. The first chunk's data goes to checkHeader, and
 * the size found there is held back until IEND is reached. The checksums come from crc32, whose
 * lookup tables are built once, on first use, and shared by later calls.
 */
#include "engine/render/PngCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace hd {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Eight tables for the CRC, eight bytes a round ("slicing by eight"): every image is checked
// each time a texture cache starts afresh (the simulator and the solver make many), and one
// byte a round made the check most of a short run's time.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // Entry t[k][n] is the CRC step for byte n followed by k zero bytes: each table takes the
        // one before it through one more zero byte. So k must rise from 1, and t[0] must be
        // complete first.
        for (uint32_t n = 0; n < 256; ++n)
            for (std::size_t k = 1; k < t.size(); ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    return tables;
}

// Put together byte by byte, so the result is the same on any host and p needs no alignment.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

uint32_t crc32(const unsigned char* p, std::size_t n) {
    const CrcTables& t = crcTables();
    uint32_t c = 0xFFFFFFFFu;
    // The running CRC only mixes into the first four bytes. The earlier a byte stands in the
    // round, the more bytes follow it, so the first uses t[7] and the eighth t[0].
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t lo = c ^ le32(p), hi = le32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // The up to seven bytes left over go one at a time; 29 bytes make three rounds of eight and
    // five single steps.
    for (; n > 0; ++p, --n) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool validDepth(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2: case 4: case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Reads 13 bytes at d, so the caller must have checked the chunk's length. The size is written
// only on success.
bool checkHeader(const unsigned char* d, ImageSize& size, std::string& problem) {
    uint32_t w = be32(d), h = be32(d + 4);
    // The sides are tested before the product, which then is at most 8192 x 8192 and fits even a
    // 32-bit long. 8192 x 2048 is exactly the pixel limit and passes; 8192 x 2049 fails though
    // both sides are allowed.
    if (w == 0 || h == 0 || w > uint32_t(kMostImageSide) || h > uint32_t(kMostImageSide) ||
        long(w) * long(h) > kMostImagePixels) {
        problem = "image size " + std::to_string(w) + " x " + std::to_string(h) + " is empty or too large (at most " +
                  std::to_string(kMostImageSide) + " a side)";
        return false;
    }
    if (!validDepth(d[9], d[8]) || d[10] != 0 || d[11] != 0 || d[12] > 1) {
        problem = "IHDR has an invalid colour type, bit depth, compression, filter or interlace";
        return false;
    }
    size = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

}  // namespace

bool checkPng(std::string_view bytes, ImageSize& size, std::string& problem) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // The length test comes first, since the comparison reads eight bytes.
    if (n < sizeof kSignature || !std::equal(kSignature, kSignature + 8, p)) {
        problem = "not a PNG image (no PNG signature)";
        return false;
    }
    if (n > kMostImageFileBytes) {
        problem = "PNG file larger than " + std::to_string(kMostImageFileBytes) + " bytes";
        return false;
    }
    ImageSize found;
    bool haveData = false;
    std::size_t at = sizeof kSignature;
    for (int index = 0;; ++index) {
        // A chunk takes at least 12 bytes: length, type and CRC, four each. The offset never
        // passes n, so the subtraction cannot wrap.
        if (n - at < 12) {
            problem = at == n ? "no IEND chunk (the file is cut short)"
                              : "chunk header at byte " + std::to_string(at) + " runs past the end (the file is cut short)";
            return false;
        }
        const uint32_t length = be32(p + at);
        const unsigned char* type = p + at + 4;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) {
                problem = "chunk at byte " + std::to_string(at) + " has an invalid type";
                return false;
            }
        // Compared by subtraction because adding a length near 4294967295 to the offset could wrap
        // where size_t has 32 bits. With 100 bytes and a chunk at 33, at most 55 bytes of data
        // fit.
        if (length > n - at - 12) {
            problem = "chunk " + name + " at byte " + std::to_string(at) + " runs past the end (the file is cut short)";
            return false;
        }
        // The checksum covers the type and the data but not the length field; the stored value
        // follows the data.
        if (crc32(type, 4 + length) != be32(type + 4 + length)) {
            problem = "chunk " + name + " at byte " + std::to_string(at) + " has a wrong CRC (damaged data)";
            return false;
        }
        if (index == 0 && (name != "IHDR" || length != 13)) {
            problem = "the first chunk is not a 13-byte IHDR";
            return false;
        }
        if (index == 0 && !checkHeader(type + 4, found, problem)) return false;
        if (index > 0 && name == "IHDR") {
            problem = "a second IHDR chunk";
            return false;
        }
        if (name == "IDAT") haveData = true;
        if (name == "IEND") {
            if (!haveData) {
                problem = "no IDAT chunk: the image has no pixel data";
                return false;
            }
            // The caller's size is untouched on every failure. Bytes after IEND are not looked at.
            size = found;
            return true;
        }
        at += 12 + length;
    }
}

}  // namespace hd
