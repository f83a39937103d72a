// PNG decoding for both SDL backends: the bytes are read once, checked (see PngCheck.h) and
// decoded from memory, so the decoder never sees a cut file nor one changed after the check.
#pragma once

#include <cstddef>
#include <cstdint>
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
// format). `opaque` tells whether no pixel is transparent at all; an opaque image is given in
// `opaqueFormat` instead (an SDL pixel format; 0 keeps ARGB8888): the format of the surface it
// is drawn onto, which SDL's software blitter copies row by row, four times faster, and fades
// many times faster than ARGB8888. See DrawShortcuts.
SDL_Surface* decodePngFileForDrawing(const std::string& path, std::string& problem, bool& opaque,
                                     uint32_t opaqueFormat = 0);
// The same through a process-wide cache of decoded pictures, for the headless backend, whose
// games (simulator runs, tests, fuzz inputs) are made again and again in one process and would
// otherwise decode every picture anew each time. The file is still read every time and a picture
// is reused only while its bytes are exactly the same, so a changed or damaged file is decoded
// (and reported) again. Held up to kMostCachedPictureBytes of pixels, the oldest dropped first.
SDL_Surface* decodePngFileForDrawingCached(const std::string& path, std::string& problem, bool& opaque);
constexpr std::size_t kMostCachedPictureBytes = std::size_t{192} << 20;
// What the cache holds now: pictures and their pixel bytes (tests).
struct PictureCacheFigures {
    std::size_t pictures = 0;
    std::size_t pixelBytes = 0;
    std::size_t hits = 0;  // since the start of the process
};
PictureCacheFigures pictureCacheFigures();

// True when every pixel of a 32-bit surface with an alpha channel has alpha 255.
bool hasNoTransparentPixel(SDL_Surface* surface);

// Decodes and drops the pixels: whether the bytes decode, and to what size (tests and fuzzing).
bool decodesAsPng(std::string_view bytes, int& width, int& height, std::string& problem);

}  // namespace hd
