/*
 * Turns the engine's batches of quads into WebGL triangles on one canvas. A frame runs beginFrame,
 * drawQuads for each batch, then endFrame, and inFrame_ makes drawing and reading back do nothing
 * outside that span. The engine holds handles of its own while the GL names behind them may
 * change. A lost context zeroes those names, and its return rebuilds the program, buffer and white
 * texture and raises a flag that consumeDeviceLost hands over. Pictures then stay undrawn until
 * reloadTexture gives their handles new names.
 */
#include "engine/backend/web/WebBackend.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/render/PngCheck.h"

namespace hd {
namespace {

// Positions arrive in surface pixels, origin top-left, y down; clip space is y up.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec4 aColor;
attribute vec2 aUv;
uniform vec2 uSize;
varying vec4 vColor;
varying vec2 vUv;
void main() {
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
    vColor = aColor;
    vUv = aUv;
})";

// The texel is multiplied by the vertex colour, so a white texel yields the plain vertex colour.
// vUv is highp because mediump may carry only about 10 bits of fraction, too coarse to tell texels
// apart in a large picture.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec4 vColor;
varying highp vec2 vUv;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; })";

// Returns 0 on failure, which GL never uses as a shader's name; the caller owns the shader
// otherwise.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer is zeroed and GL is told of one byte less, so the text stays terminated.
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        logLine(std::string("WebBackend: shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The SDL backends' blend modes (SDL_BLENDMODE_BLEND, _ADD, _MUL, _NONE) in GL factors, colour
// and alpha apart, so the web picture matches the desktop's.
void applyBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Source 1.0 at alpha 0.25 over 0.2 gives 0.25 + 0.2 * 0.75 = 0.4.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Source 0.8 at alpha 0.5 over 0.3 gives 0.4 + 0.3 = 0.7; the alpha factors leave the
            // destination's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            // Source 0.4 at alpha 0.5 over 0.5 gives 0.4 * 0.5 + 0.5 * 0.5 = 0.45. At alpha 1 the
            // second term vanishes and the result is the plain product, 0.2.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
    }
}

// Leaves the texture bound. Both filters must be set: GL's default minifying filter expects
// mipmaps, and a texture without them cannot be sampled.
void setFilter(GLuint name, bool linear) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint f = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

}  // namespace

std::unique_ptr<WebBackend> WebBackend::create(const std::string& canvasSelector) {
    std::unique_ptr<WebBackend> b(new WebBackend(canvasSelector));
    // The second step needs the context the first makes current. On failure the unique_ptr runs
    // the destructor, which releases whatever was made so far.
    if (!b->makeContext() || !b->makeDeviceObjects()) return nullptr;
    return b;
}

WebBackend::WebBackend(std::string canvasSelector) : canvas_(std::move(canvasSelector)) {}

WebBackend::~WebBackend() {
    // The callbacks hold a raw pointer to this object, so they go before anything else is torn
    // down.
    emscripten_set_webglcontextlost_callback(canvas_.c_str(), nullptr, false, nullptr);
    emscripten_set_webglcontextrestored_callback(canvas_.c_str(), nullptr, false, nullptr);
    if (!contextLost()) {
        for (auto& [h, img] : images_)
            if (img.glName) glDeleteTextures(1, &img.glName);
        glDeleteTextures(1, &white_);
        glDeleteBuffers(1, &buffer_);
        glDeleteProgram(program_);
    }
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebBackend::makeContext() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;  // the page shows no colour through the game
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = true;  // smooth edges of turned pictures, as the software renderers draw them
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = false;
    attrs.majorVersion = 1;
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attrs);
    if (context_ <= 0) {
        logLine("WebBackend: no WebGL on " + canvas_ + " (error " + std::to_string(context_) + ")");
        // The error code may be negative; 0 is what contextLost and the destructor take for no
        // context.
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    // Asking for the default is what lets the browser restore the context later.
    emscripten_set_webglcontextlost_callback(canvas_.c_str(), this, false, &WebBackend::onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas_.c_str(), this, false, &WebBackend::onContextRestored);
    return true;
}

// Runs on a new context and again on a restored one, whose state is back at GL's defaults. Any
// lasting GL state the drawing relies on must therefore be set here.
bool WebBackend::makeDeviceObjects() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute locations take effect only at linking, so they are bound first; they match the
    // indices given to glVertexAttribPointer below.
    glBindAttribLocation(program_, 0, "aPos");
    glBindAttribLocation(program_, 1, "aColor");
    glBindAttribLocation(program_, 2, "aUv");
    glLinkProgram(program_);
    // The linked program keeps its attached shaders alive, so GL frees them only when the program
    // goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        logLine("WebBackend: shader program does not link");
        return false;
    }
    glUseProgram(program_);
    sizeUniform_ = glGetUniformLocation(program_, "uSize");
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    // The colour bytes are normalized: 255 reaches the shader as 1.0 and 51 as 0.2.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));

    // Untextured drawing samples one white pixel, so one shader does both.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    setFilter(white_, false);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

// The entries in images_ stay, with their filter choice, so the engine's handles remain valid for
// reloadTexture. A zero program_ also keeps beginFrame from opening a frame until the restore has
// rebuilt it.
int WebBackend::onContextLost(int, const void*, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    // Every GL name died with the context; none may be deleted or used again.
    for (auto& [h, img] : b->images_) img.glName = 0;
    b->program_ = b->buffer_ = b->white_ = 0;
    return 1;  // preventDefault: we want the context back
}

int WebBackend::onContextRestored(int, const void*, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    emscripten_webgl_make_context_current(b->context_);
    // The flag goes up only when the rebuild succeeds, since textures are of no use without a
    // program.
    if (b->makeDeviceObjects()) b->deviceLost_ = true;  // the host reloads every texture
    return 1;
}

bool WebBackend::contextLost() const { return context_ && emscripten_is_webgl_context_lost(context_); }

// Reading clears the flag, so a restore is reported once; several restores between two calls count
// as one.
bool WebBackend::consumeDeviceLost() {
    bool lost = deviceLost_;
    deviceLost_ = false;
    return lost;
}

// Returns a GL name the caller owns, or 0. size is written only on success, so a failed reload
// leaves the caller's value alone.
unsigned WebBackend::upload(const std::string& path, ImageSize& size, bool linear) {
    // The texture cache names the file when this fails; the checks are the desktop's.
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) return 0;
    std::string problem;
    ImageSize checked;
    // The header check comes before decoding, so a file it rejects never reaches stb_image.
    if (!checkPng(*file.bytes, checked, problem)) return 0;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, matching the format given to
    // glTexImage2D; a picture without alpha comes out opaque.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.bytes->data()),
                                                  static_cast<int>(file.bytes->size()), &w, &h, &channels, 4);
    if (!pixels) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    // WebGL 1 samples images of any size only without repeat and mipmaps; the engine cuts
    // repeated sprites into quads itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    setFilter(name, linear);
    size = {w, h};
    return name;
}

TextureHandle WebBackend::loadTexture(const std::string& path, ImageSize& size) {
    if (contextLost()) return 0;
    GLuint name = upload(path, size, true);
    if (!name) return 0;
    // Handles count up from 1, so 0 is free to mean failure here and no texture in drawQuads.
    TextureHandle h = nextHandle_++;
    images_[h] = {name, true};
    return h;
}

bool WebBackend::reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) {
    auto it = images_.find(h);
    if (it == images_.end() || contextLost()) return false;
    // The new picture is uploaded before the old one is deleted, so a failed read keeps the old
    // one on screen.
    GLuint name = upload(path, size, it->second.linear);
    if (!name) return false;
    if (it->second.glName) glDeleteTextures(1, &it->second.glName);
    it->second.glName = name;
    return true;
}

void WebBackend::freeTexture(TextureHandle h) {
    auto it = images_.find(h);
    if (it == images_.end()) return;
    if (it->second.glName && !contextLost()) glDeleteTextures(1, &it->second.glName);
    // The entry goes even while the context is lost, when there is no GL name to delete.
    images_.erase(it);
}

void WebBackend::setLinearFilter(TextureHandle h, bool linear) {
    auto it = images_.find(h);
    if (it == images_.end()) return;
    // Remembered even when there is no GL texture now; reloadTexture applies it later.
    it->second.linear = linear;
    if (it->second.glName && !contextLost()) setFilter(it->second.glName, linear);
}

void WebBackend::beginFrame() {
    inFrame_ = !contextLost() && program_;
    if (!inFrame_) return;
    ImageSize s = surfaceSize();
    // Size and viewport are set afresh each frame, so a resized canvas is followed.
    glViewport(0, 0, s.width, s.height);
    glUseProgram(program_);
    // On an 800 by 600 surface the shader takes the point (200, 150) to (-0.5, 0.5) in clip space.
    glUniform2f(sizeUniform_, static_cast<float>(s.width), static_cast<float>(s.height));
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void WebBackend::drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) {
    if (!inFrame_ || count == 0) return;
    GLuint name = white_;
    if (texture) {
        auto it = images_.find(texture);
        // A handle that is unknown, or not reloaded since a lost context, draws nothing rather
        // than a white shape.
        if (it == images_.end() || !it->second.glName) return;
        name = it->second.glName;
    }
    // Each quad as its two triangles (a, b, c) and (a, c, d), in a plain list: no index-size
    // limits, and one upload per batch.
    expanded_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        for (int k : {0, 1, 2, 0, 2, 3}) expanded_.push_back({q.corners[k].x, q.corners[k].y, q.r, q.g, q.b, q.a, q.u(k), q.v(k)});
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    applyBlend(blend);
    // buffer_ has stayed bound since makeDeviceObjects, and the attribute pointers refer to it, so
    // new contents need no new setup. A Vertex takes 20 bytes and a quad six of them, so 10 quads
    // upload 1200 bytes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(expanded_.size() * sizeof(Vertex)), expanded_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(expanded_.size()));
}

void WebBackend::endFrame() {
    // A request made while no frame can be drawn waits for one that can. It is cleared even if
    // writing fails, so it is tried once.
    if (inFrame_ && !pendingShot_.empty()) {
        saveFramePng(pendingShot_);
        pendingShot_.clear();
    }
    inFrame_ = false;  // the browser presents when the animation-frame callback returns
}

ImageSize WebBackend::surfaceSize() const {
    ImageSize s;
    emscripten_get_canvas_element_size(canvas_.c_str(), &s.width, &s.height);
    return s;
}

bool WebBackend::saveFramePng(const std::string& path) {
    if (!inFrame_) {
        logLine("WebBackend: saveFramePng outside a frame; use saveNextFrame(\"" + path + "\")");
        return false;
    }
    ImageSize s = surfaceSize();
    if (s.width <= 0 || s.height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(s.width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<std::size_t>(s.height));
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up; a PNG's top-down. The frame is opaque whatever alpha says.
    std::vector<unsigned char> flipped(pixels.size());
    // With a height of 3, output row 0 is GL's row 2, row 1 stays and row 2 is GL's row 0.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &pixels[static_cast<std::size_t>(s.height - 1 - y) * row], row);
    // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    bool ok = stbi_write_png(path.c_str(), s.width, s.height, 4, flipped.data(), static_cast<int>(row)) != 0;
    if (!ok) logLine("WebBackend: cannot write " + path);
    return ok;
}

}  // namespace hd
