// Which SDL renderer the desktop draws with. A machine without a GPU (a virtual machine, a
// remote desktop, a blocklisted driver) offers a software GL rasterizer as an "accelerated"
// renderer, which costs many times what SDL's own software renderer does for the same picture.
// Finding that out means loading the GL driver, and a GL driver once loaded stays: its threads
// and its memory outlive the renderer made to ask it. So the question is asked in a short-lived
// child process, and the desktop loads GL only when it draws with it.
#pragma once

#include <optional>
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

// What the accelerated renderer of a display turned out to be.
struct AcceleratedProbe {
    enum class Outcome {
        Made,     // `name` says which, `glRenderer` its GL
        NotMade,  // none for this display: `problem` is SDL's reason
        Failed,   // the probe itself gave no answer: `problem` says how it ended
    };
    Outcome outcome = Outcome::Failed;
    std::string name;        // "opengl, llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string glRenderer;  // the GL_RENDERER string; "" for a renderer that does not draw through GL
    std::string problem;
};

// The probe's answer as the child writes it, and read back: a line per field, then "end".
// Anything cut short, or without its "end", reads as Failed.
std::string probeReport(const AcceleratedProbe& probe);
AcceleratedProbe readProbeReport(const std::string& text);

// The first thing the desktop's main() does. Started as the probe (the argument the renderer
// choice gives its child), it asks for GL on a hidden window of its own, writes the report on
// standard output and returns the exit status. Otherwise it returns nothing and records that
// this program answers the probe, so SdlBackend may start it.
std::optional<int> answerRendererProbe(int argc, char** argv);

// Starts this program as the probe on `videoDriver` (the parent's SDL video driver, so that
// both ask the same display) and waits for its answer, at most `timeoutSeconds`. The probe
// makes a bare GL context on a hidden window: Made with its GL_RENDERER string, NotMade when
// there is no desktop GL (SDL may still have another accelerated renderer). Nothing when this
// program does not answer the probe or the child cannot be started: the caller then asks in its
// own process.
std::optional<AcceleratedProbe> probeAcceleratedInChild(const char* videoDriver, int timeoutSeconds = 15);

}  // namespace hd
