// Screenshots as PNG files, for the desktop and the headless backends alike: encoded in memory,
// then written through the one checked writer (replaceRegularFile), so a full disk is an error
// and a FIFO or a device in place of the file is refused instead of hanging or "succeeding".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace hd {

// The surface as PNG bytes; false when SDL_image cannot encode it.
bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& bytes);
// Encodes and writes; on failure problem says why, naming the file.
bool savePngFile(SDL_Surface* surface, const std::string& path, std::string& problem);

}  // namespace hd
