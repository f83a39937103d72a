#include "engine/backend/web/PageBackendChoice.h"

#include <cstdlib>

#include "engine/backend/web/CanvasBackend.h"
#include "engine/backend/web/WebBackend.h"
#include "engine/base/Log.h"

// The page's side, in page_backend.js beside this file.
extern "C" {
// "" when WebGL is worth drawing with, else why not; the caller frees the text.
char* hd_page_webgl_problem();
void hd_page_report_renderer(const char* name, const char* reason);
}

namespace hd {
namespace {

// The text is copied before the malloc'd buffer is freed.
std::string webglProblem() {
    char* text = hd_page_webgl_problem();
    std::string why = text ? text : "";
    std::free(text);
    return why;
}

std::unique_ptr<PageBackend> chosen(std::unique_ptr<PageBackend> b, const std::string& reason) {
    // Null passes through unreported, so Module.hdRenderer is set only for a backend that exists.
    if (!b) return b;
    logLine(std::string("web: drawing with ") + (b->name() == std::string("webgl") ? "WebGL" : "the 2D canvas") +
            (reason.empty() ? "" : ": " + reason));
    hd_page_report_renderer(b->name(), reason.c_str());
    return b;
}

}  // namespace

// On false, out keeps its old value.
bool parsePageRenderer(const std::string& text, PageRenderer& out) {
    if (text.empty() || text == "auto") out = PageRenderer::Auto;
    else if (text == "webgl") out = PageRenderer::WebGL;
    else if (text == "canvas") out = PageRenderer::Canvas;
    else return false;
    return true;
}

std::unique_ptr<PageBackend> createPageBackend(const std::string& canvasSelector, PageRenderer wanted) {
    if (wanted == PageRenderer::Canvas) return chosen(CanvasBackend::create(canvasSelector), "asked for (?renderer=canvas)");
    // Forcing WebGL skips the probe, so even a software one is accepted; if it fails to start, the
    // 2D canvas is still tried.
    std::string problem = wanted == PageRenderer::WebGL ? std::string() : webglProblem();
    if (problem.empty()) {
        if (auto gl = WebBackend::create(canvasSelector))
            return chosen(std::move(gl), wanted == PageRenderer::WebGL ? "asked for (?renderer=webgl)" : "");
        problem = "WebGL could not start on the page";
    }
    // A canvas whose WebGL failed has no context yet, so the 2D one can still be had.
    return chosen(CanvasBackend::create(canvasSelector), problem);
}

}  // namespace hd
