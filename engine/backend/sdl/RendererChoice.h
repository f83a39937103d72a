// Which SDL renderer the desktop draws with. A machine without a GPU (a virtual machine, a
// remote desktop, a blocklisted driver) offers a software GL rasterizer as an "accelerated"
// renderer, which costs many times what SDL's own software renderer does for the same picture.
#pragma once

#include <string>

namespace hd {

enum class RendererRequest {
    Auto,      // accelerated, unless its GL is a software rasterizer
    Gl,        // accelerated whatever it is (--renderer gl)
    Software,  // SDL's software renderer (--renderer software, --software)
};

// True when a GL_RENDERER string names a software rasterizer (Mesa's llvmpipe, softpipe and
// swrast, lavapipe, SwiftShader, Microsoft's and Apple's software renderers).
bool isSoftwareGlRenderer(const std::string& glRenderer);

}  // namespace hd
