/*
 * Recognises a software GL rasterizer by looking for known name fragments in a lowercased copy of
 * the string.
 */
#include "engine/backend/sdl/RendererChoice.h"

#include <algorithm>
#include <cctype>

namespace hd {

bool isSoftwareGlRenderer(const std::string& glRenderer) {
    std::string s = glRenderer;
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kSoftware[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader",
        "microsoft basic render", "gdi generic", "apple software renderer",
    };
    // Fragments must be lower case; an empty string matches none, giving false.
    for (const char* name : kSoftware)
        if (s.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace hd
