// The desktop backend: SDL_Renderer (accelerated, or software when asked or when no accelerated
// one exists) on a window that the host created. Only host and backend code include SDL; this
// header names the SDL types without including SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/RendererChoice.h"
#include "engine/render/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

namespace hd {

class SdlBackend : public Backend {
public:
    // Null when SDL cannot make a renderer for the window (the reason is logged). `choice`, when
    // given, receives one line saying which renderer was taken and why.
    static std::unique_ptr<SdlBackend> create(SDL_Window* window, RendererRequest request,
                                              std::string* choice = nullptr);
    static std::unique_ptr<SdlBackend> create(SDL_Window* window, bool software = false) {
        return create(window, software ? RendererRequest::Software : RendererRequest::Auto);
    }
    ~SdlBackend() override;

    TextureHandle loadTexture(const std::string& path, ImageSize& size) override;
    bool reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) override;
    void freeTexture(TextureHandle h) override;
    void setLinearFilter(TextureHandle h, bool linear) override;
    bool textureIsOpaque(TextureHandle h) const override;
    void beginFrame() override;
    // Clears the letterbox bars only: the game's part is covered by the frame's first picture.
    void beginCoveredFrame() override;
    // SDL's software renderer draws into the window's own surface, which keeps its pixels from
    // one present to the next; a GPU renderer's back buffer does not. Lost on any window event
    // that may spoil the picture (exposed, resized, restored...) and on a new viewport.
    bool keepsPicture() const override;
    // Only the rectangles clipped to are sent to the window at the end.
    void beginPartialFrame() override;
    // Clip rectangles count from the game's part of the window.
    void clip(const PixelRect& r, bool covered) override;
    void unclip() override;
    // The software renderer draws a stretched backdrop from a copy at the size drawn.
    bool clipsStretchedCoverExactly() const override { return software_ && stretched_ != nullptr; }
    void drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    // Writes a frame asked for with saveNextFrame, then presents.
    void endFrame() override;
    // The game's surface: the viewport's size when one is set, else the whole window's.
    ImageSize surfaceSize() const override;
    // Draws the game into this part of the window (in drawable pixels, from the top left) and
    // leaves the rest black: the host letterboxes a window of another shape. An empty rectangle
    // means the whole window.
    void setViewport(int x, int y, int width, int height);
    // The whole window's drawable, in pixels (more than its size on a high-density screen).
    ImageSize drawableSize() const;
    // Reads back what was drawn since beginFrame, the whole window with its bars; only works between beginFrame and endFrame
    // (after presenting, the back buffer is undefined). Use saveNextFrame from outside a frame.
    bool saveFramePng(const std::string& path) override;
    // The next frame is written to `path` just before it is presented.
    void saveNextFrame(const std::string& path) { pendingShot_ = path; }
    // Why the last frame saved could not be written, or "" when it was.
    const std::string& shotProblem() const { return shotProblem_; }
    bool consumeDeviceLost() override;
    // Presenting waits for the display's vertical sync (on) or not. False when this renderer
    // cannot (SDL's software one).
    bool setVsync(bool on);
    // How many stretched or tinted pieces the software renderer keeps copies of.
    std::size_t stretchedCopies() const;

private:
    SdlBackend(SDL_Window* window, SDL_Renderer* renderer);
    static int watchEvents(void* self, SDL_Event* event);
    // Sends what the frame drew to the window: the damage only, after a partial frame.
    void present();

    struct Image {
        SDL_Texture* texture = nullptr;
        bool linear = true;
        bool opaque = false;  // no transparent pixel
    };
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    uint32_t opaqueFormat_;  // SDL pixel format of opaque images; 0: as decoded
    std::unordered_map<TextureHandle, Image> images_;
    TextureHandle nextHandle_ = 1;
    bool inFrame_ = false;
    bool deviceLost_ = false;
    bool software_ = false;      // SDL's software renderer on the window's surface
    bool pictureKept_ = false;   // the window's surface holds the last frame presented
    bool coverNext_ = false;     // the next draw opens with the frame's opaque full-screen picture
    bool partial_ = false;       // the frame under way repaints only the rectangles clipped to
    int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;  // viewW_ 0: the whole window
    std::string pendingShot_;
    std::string shotProblem_;
    std::vector<char> vertexBuffer_;  // SDL_Vertex storage, kept between frames
    std::vector<SDL_Rect> updateRects_;  // a partial frame's rectangles in window pixels, kept between frames
    std::unique_ptr<class StretchCache> stretched_;  // the software renderer's stretched pieces
    std::unique_ptr<class TurnedQuads> turned_;      // and its turned pictures, drawn smooth
};

// The factory the desktop host calls with its window.
std::unique_ptr<Backend> createSdlBackend(SDL_Window* window, bool software = false);

}  // namespace hd
