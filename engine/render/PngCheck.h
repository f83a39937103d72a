// Checks the structure of a PNG file before any decoder sees it. Decoders that read past the
// end of a cut file can loop for ever; once every chunk is whole, with its checksum, the header
// sane and the image no larger than we would ever draw, they only ever read bytes that exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Backend.h"

namespace hd {

// The largest image we agree to decode: a side and a pixel count (64 MB as RGBA).
constexpr int kMostImageSide = 8192;
constexpr long kMostImagePixels = 16L * 1024 * 1024;
// A PNG file larger than this is not one of ours.
constexpr std::size_t kMostImageFileBytes = 64u * 1024 * 1024;

// True when `bytes` is a whole PNG: signature, IHDR first and valid, every chunk inside the file
// with a matching CRC, at least one IDAT, and an IEND. Gives the size; otherwise says what is wrong.
bool checkPng(std::string_view bytes, ImageSize& size, std::string& problem);

// The CRC-32 of PNG chunks (and zip, zlib's crc32): polynomial 0xEDB88320, from all ones, inverted.
uint32_t crc32(const unsigned char* bytes, std::size_t n);

}  // namespace hd
