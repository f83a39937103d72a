#include "engine/backend/sdl/SdlBackend.h"

#include "engine/backend/sdl/PngFile.h"

#include <optional>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/backend/sdl/StretchCache.h"
#include "engine/backend/sdl/TurnedQuads.h"
#include "engine/base/Log.h"

namespace hd {
namespace {

SDL_Texture* decode(SDL_Renderer* r, const std::string& path, ImageSize& size, bool& opaque, Uint32 opaqueFormat) {
    std::string problem;  // the texture cache names the file when the load fails
    SDL_Surface* s = decodePngFileForDrawing(path, problem, opaque, opaqueFormat);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (t) size = {s->w, s->h};
    SDL_FreeSurface(s);
    return t;
}

// The format opaque images are kept in: the window surface's, for the software renderer,
// when it is a 32-bit one without alpha (X11 and the dummy driver give XRGB8888), so that they
// are copied row by row; 0 (left as decoded) for a GPU renderer, which has its own formats.
Uint32 opaqueFormatFor(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return 0;
    Uint32 f = SDL_GetWindowPixelFormat(window);
    return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_BGR888 ? f : 0;
}

// The GL_RENDERER string of an SDL renderer that draws through OpenGL ("" for any other). SDL's
// GL renderers leave their context current once made.
std::string glRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// The accelerated renderer on a multisampled GL window (4 samples), so that the edges of turned
// pictures are smooth, or on a plain one where the driver has no such window. SDL makes the
// window a GL one (again) as it creates the renderer, with the attributes set now.
SDL_Renderer* createSmoothedRenderer(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (r) return r;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

// ", 4x multisampled" for a GL renderer whose window has samples, "" for any other.
std::string samplesOf(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) return {};
    int buffers = 0, samples = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) != 0 || buffers == 0) return ", not multisampled";
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    return ", " + std::to_string(samples) + "x multisampled";
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create(SDL_Window* window, RendererRequest request, std::string* choice) {
    if (!window) {
        logLine("SdlBackend: no window given; the host must create the window first");
        return nullptr;
    }
    std::string why;
    SDL_Renderer* r = nullptr;
    auto softwareRasterizer = [](const std::string& name) {
        return "software renderer (the accelerated one is " + name +
               ", a software rasterizer; --renderer gl takes it anyway)";
    };
    // Asked in a child first: a GL driver loaded here to be turned down would stay, threads
    // and memory, for as long as the game runs.
    std::optional<AcceleratedProbe> probe;
    if (request == RendererRequest::Auto) probe = probeAcceleratedInChild(SDL_GetCurrentVideoDriver());
    if (request == RendererRequest::Software) {
        why = "software renderer (asked for)";
    } else if (probe && probe->outcome == AcceleratedProbe::Outcome::Failed) {
        // A driver that brings its probe down would bring the game down.
        why = "software renderer (the accelerated one could not be tried: " + probe->problem + ")";
    } else if (probe && isSoftwareGlRenderer(probe->glRenderer)) {
        why = softwareRasterizer(probe->name);
    } else {
        // A GPU, or no desktop GL in the child (SDL may still have another accelerated renderer):
        // made here as it always was.
        r = createSmoothedRenderer(window);
        if (!r) {
            why = std::string("software renderer (no accelerated one: ") + SDL_GetError() + ")";
        } else {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r, &info);
            std::string gl = glRendererName(r);
            std::string name = std::string(info.name ? info.name : "?") + (gl.empty() ? "" : ", " + gl) + samplesOf(r);
            if (request == RendererRequest::Auto && isSoftwareGlRenderer(gl)) {
                // Where no child could tell: the driver stays loaded, yet drawing through it
                // would cost far more.
                SDL_DestroyRenderer(r);
                r = nullptr;
                why = softwareRasterizer(name);
            } else {
                why = "accelerated renderer " + name + (request == RendererRequest::Gl ? " (asked for)" : "");
            }
        }
    }
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        logLine(std::string("SdlBackend: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    if (choice) *choice = why;
    return std::unique_ptr<SdlBackend>(new SdlBackend(window, r));
}

std::unique_ptr<Backend> createSdlBackend(SDL_Window* window, bool software) {
    return SdlBackend::create(window, software);
}

SdlBackend::SdlBackend(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), opaqueFormat_(opaqueFormatFor(window, renderer)) {
    SDL_AddEventWatch(&SdlBackend::watchEvents, this);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A GPU stretches and tints as it draws; only SDL's software blitter needs the copies.
    if (software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        stretched_ = std::make_unique<StretchCache>(renderer);
        // A GPU renderer smooths turned pictures by multisampling (the host asks for it).
        turned_ = std::make_unique<TurnedQuads>(renderer);
    }
}

SdlBackend::~SdlBackend() {
    SDL_DelEventWatch(&SdlBackend::watchEvents, this);
    stretched_.reset();
    turned_.reset();
    for (auto& [h, img] : images_) SDL_DestroyTexture(img.texture);
    SDL_DestroyRenderer(renderer_);
}

int SdlBackend::watchEvents(void* self, SDL_Event* event) {
    auto* backend = static_cast<SdlBackend*>(self);
    // A reset device has lost every texture; the host reloads them all.
    if (event->type == SDL_RENDER_DEVICE_RESET) backend->deviceLost_ = true;
    if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET) backend->pictureKept_ = false;
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(backend->window_)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_ENTER:
            case SDL_WINDOWEVENT_LEAVE:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_TAKE_FOCUS:
                break;  // the pixels stay as they are
            default:
                // Exposed, resized (a new surface), shown, restored, maximized...: draw it whole.
                backend->pictureKept_ = false;
        }
    }
    return 0;
}

bool SdlBackend::keepsPicture() const { return software_ && pictureKept_; }

bool SdlBackend::consumeDeviceLost() {
    bool lost = deviceLost_;
    if (lost && stretched_) stretched_->clear();
    if (lost && turned_) turned_->clear();
    deviceLost_ = false;
    return lost;
}

TextureHandle SdlBackend::loadTexture(const std::string& path, ImageSize& size) {
    bool opaque = false;
    SDL_Texture* t = decode(renderer_, path, size, opaque, opaqueFormat_);
    if (!t) return 0;
    TextureHandle h = nextHandle_++;
    images_[h].texture = t;
    images_[h].opaque = opaque;
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return h;
}

bool SdlBackend::reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) {
    auto it = images_.find(h);
    if (it == images_.end()) return false;
    bool opaque = false;
    SDL_Texture* t = decode(renderer_, path, size, opaque, opaqueFormat_);
    if (!t) return false;
    if (stretched_) stretched_->forget(it->second.texture);
    if (turned_) turned_->forget(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    it->second.texture = t;
    it->second.opaque = opaque;
    SDL_SetTextureScaleMode(t, it->second.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
}

void SdlBackend::freeTexture(TextureHandle h) {
    auto it = images_.find(h);
    if (it == images_.end()) return;
    if (stretched_) stretched_->forget(it->second.texture);
    if (turned_) turned_->forget(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    images_.erase(it);
}

void SdlBackend::setLinearFilter(TextureHandle h, bool linear) {
    auto it = images_.find(h);
    if (it == images_.end()) return;
    it->second.linear = linear;
    SDL_SetTextureScaleMode(it->second.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

std::size_t SdlBackend::stretchedCopies() const { return stretched_ ? stretched_->copies() : 0; }

bool SdlBackend::setVsync(bool on) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return false;
    return SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0;
}

void SdlBackend::setViewport(int x, int y, int width, int height) {
    bool whole = width <= 0 || height <= 0;
    if (whole ? viewW_ != 0 : (x != viewX_ || y != viewY_ || width != viewW_ || height != viewH_)) pictureKept_ = false;
    viewX_ = whole ? 0 : x;
    viewY_ = whole ? 0 : y;
    viewW_ = whole ? 0 : width;
    viewH_ = whole ? 0 : height;
}

bool SdlBackend::textureIsOpaque(TextureHandle h) const {
    auto it = images_.find(h);
    return it != images_.end() && it->second.opaque;
}

void SdlBackend::beginFrame() {
    partial_ = false;
    coverNext_ = false;
    // Clear the whole window, bars included, then draw only inside the game's part of it.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (viewW_ > 0) {
        SDL_Rect view{viewX_, viewY_, viewW_, viewH_};
        SDL_RenderSetViewport(renderer_, &view);
    }
    if (stretched_) stretched_->newFrame();
    if (turned_) turned_->newFrame();
    inFrame_ = true;
}

void SdlBackend::beginCoveredFrame() {
    partial_ = false;
    coverNext_ = true;
    SDL_RenderSetViewport(renderer_, nullptr);
    if (viewW_ > 0) {
        ImageSize window = drawableSize();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Above, below, left and right of the game's part; empty ones draw nothing.
        const SDL_Rect bars[4] = {{0, 0, window.width, viewY_},
                                  {0, viewY_ + viewH_, window.width, window.height - viewY_ - viewH_},
                                  {0, viewY_, viewX_, viewH_},
                                  {viewX_ + viewW_, viewY_, window.width - viewX_ - viewW_, viewH_}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
        SDL_Rect view{viewX_, viewY_, viewW_, viewH_};
        SDL_RenderSetViewport(renderer_, &view);
    }
    if (stretched_) stretched_->newFrame();
    if (turned_) turned_->newFrame();
    inFrame_ = true;
}

void SdlBackend::beginPartialFrame() {
    // The bars around the game's part are black from the last whole frame.
    if (viewW_ > 0) {
        SDL_Rect view{viewX_, viewY_, viewW_, viewH_};
        SDL_RenderSetViewport(renderer_, &view);
    } else {
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    partial_ = true;
    coverNext_ = false;
    updateRects_.clear();
    if (stretched_) stretched_->newFrame();
    if (turned_) turned_->newFrame();
    inFrame_ = true;
}

void SdlBackend::clip(const PixelRect& r, bool covered) {
    const SDL_Rect clip{r.x, r.y, r.width, r.height};
    SDL_RenderSetClipRect(renderer_, &clip);
    updateRects_.push_back({r.x + viewX_, r.y + viewY_, r.width, r.height});
    coverNext_ = covered;  // the rectangle's first draw is the backdrop
    if (covered) return;   // which paints every pixel of it
    // SDL_RenderClear would ignore the clip and wipe the whole picture.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &clip);
}

void SdlBackend::unclip() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    coverNext_ = false;
}

void SdlBackend::drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) {
    if (count == 0 || drawsNothing(blend, quads, count)) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        auto it = images_.find(texture);
        if (it == images_.end()) return;
        tex = it->second.texture;
        SDL_SetTextureBlendMode(tex, blendFor(blend, it->second.opaque, quads, count));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(blend));
    }
    vertexBuffer_.resize(count * 4 * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(vertexBuffer_.data());
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 4; ++k) new (&out[4 * i + k]) SDL_Vertex{};
        toSdlCorners(quads[i], out + 4 * i);
    }
    static std::vector<SDL_Vertex> split;  // one game thread draws
    const SDL_Rect view{viewX_, viewY_, viewW_, viewH_};
    renderQuadsOrGeometry(renderer_, tex, out, static_cast<int>(count), split, stretched_.get(),
                          viewW_ > 0 ? &view : nullptr, coverNext_, turned_.get());
    coverNext_ = false;
}

void SdlBackend::endFrame() {
    if (!pendingShot_.empty()) {
        saveFramePng(pendingShot_);
        pendingShot_.clear();
    }
    if (partial_) present();
    else SDL_RenderPresent(renderer_);
    partial_ = false;
    pictureKept_ = software_;
    inFrame_ = false;
}

void SdlBackend::present() {
    // The software renderer's present sends the whole window surface; only the damage changed.
    SDL_RenderFlush(renderer_);
    if (updateRects_.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, updateRects_.data(), static_cast<int>(updateRects_.size()));
}

ImageSize SdlBackend::surfaceSize() const {
    if (viewW_ > 0) return {viewW_, viewH_};
    return drawableSize();
}

ImageSize SdlBackend::drawableSize() const {
    ImageSize s;
    if (SDL_GetRendererOutputSize(renderer_, &s.width, &s.height) != 0) SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
}

bool SdlBackend::saveFramePng(const std::string& path) {
    if (!inFrame_) {
        logLine("SdlBackend: saveFramePng outside a frame; use saveNextFrame(\"" + path + "\")");
        return false;
    }
    ImageSize size = drawableSize();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // Reading goes through the viewport: take it off to read the whole window, bars included.
    SDL_Rect view{viewX_, viewY_, viewW_, viewH_};
    SDL_RenderSetViewport(renderer_, nullptr);
    shotProblem_.clear();
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
        shotProblem_ = "cannot read the frame for " + path + ": " + SDL_GetError();
    else
        savePngFile(s, path, shotProblem_);
    if (viewW_ > 0) SDL_RenderSetViewport(renderer_, &view);
    if (!shotProblem_.empty()) logLine("SdlBackend: " + shotProblem_);
    SDL_FreeSurface(s);
    return shotProblem_.empty();
}

}  // namespace hd
