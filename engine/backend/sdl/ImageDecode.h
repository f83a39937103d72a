// PNG decoding for both SDL backends: the bytes are read once, checked (see PngCheck.h) and
// decoded from memory, so the decoder never sees a cut file nor one changed after the check.
#pragma once

#include <string>
#include <string_view>

struct SDL_Surface;

namespace hd {

// The image as an RGBA32 surface (the caller frees it), or null with the reason in `problem`.
SDL_Surface* decodePngRgba(std::string_view bytes, std::string& problem);
// The same for a file: only a regular file, at most kMostImageFileBytes long, is read.
SDL_Surface* decodePngFileRgba(const std::string& path, std::string& problem);

// The image for drawing: in the pixel format SDL's blitters and renderers take fastest
// (ARGB8888: the software blitter's own alpha and copy loops, the GL renderer's first texture
// format). `opaque` tells whether no pixel is transparent at all. See DrawShortcuts.
SDL_Surface* decodePngFileForDrawing(const std::string& path, std::string& problem, bool& opaque);
// True when every pixel of a 32-bit surface with an alpha channel has alpha 255.
bool hasNoTransparentPixel(SDL_Surface* surface);

// Decodes and drops the pixels: whether the bytes decode, and to what size (tests and fuzzing).
bool decodesAsPng(std::string_view bytes, int& width, int& height, std::string& problem);

}  // namespace hd
