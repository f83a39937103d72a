/*
 * Picks the page's drawing backend and tells the log and the page which one and why. Unless a
 * renderer is forced, a throw-away canvas is probed first; an empty problem text means WebGL is
 * tried on the real canvas, and any other text becomes the reason for falling back to 2D. Every
 * path ends in the same reporting helper, which hands ownership on to the caller.
 */
#include "engine/backend/web/PageBackendChoice.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/backend/web/CanvasBackend.h"
#include "engine/backend/web/WebBackend.h"
#include "engine/base/Log.h"

namespace hd {
namespace {

// Asks a throw-away canvas (the page's own can hold only one kind of context) whether WebGL is
// worth drawing with. Returns "" when it is, else why not; the caller frees the text.
EM_JS(char*, hd_page_webgl_problem, (), {
    var why = "";
    try {
        var probe = document.createElement('canvas');
        // With this flag the browser returns null rather than a slow context.
        var gl = probe.getContext('webgl', { failIfMajorPerformanceCaveat: true });
        if (!gl) {
            // The refused request left the probe without a context, so asking again without the
            // flag tells a slow WebGL from none at all.
            why = probe.getContext('webgl') ? 'WebGL has a major performance caveat' : 'no WebGL';
        } else {
            var info = gl.getExtension('WEBGL_debug_renderer_info');
            var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
            if (/swiftshader|llvmpipe|softpipe|software|basic render|mesa offscreen|subzero/i.test(renderer))
                why = 'WebGL draws in software (' + renderer + ')';
            // Gives the probe's context up at once, since browsers limit how many can be live and
            // the page's own is still to be made.
            var lose = gl.getExtension('WEBGL_lose_context');
            if (lose) lose.loseContext();
        }
    } catch (e) {
        why = 'no WebGL (' + e + ')';
    }
    var size = lengthBytesUTF8(why) + 1;
    var out = _malloc(size);
    stringToUTF8(why, out, size);
    return out;
});

EM_JS(void, hd_page_report_renderer, (const char* name, const char* reason), {
    Module.hdRenderer = { name: UTF8ToString(name), reason: UTF8ToString(reason) };
});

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
