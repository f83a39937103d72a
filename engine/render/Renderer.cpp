#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/AreaClip.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace hd {

Renderer::Renderer(Backend& backend) : backend_(backend) {
    TextureCache::instance().attachBackend(&backend_);
    touching_.reserve(6144);
    designOnly_.reserve(16);
    clipScratch_.reserve(256);
    for (DrawList* list : {&frame_, &last_}) {
        list->vertices.reserve(4096);
        list->indices.reserve(6144);
        list->batches.reserve(256);
    }
}

void Renderer::beginFrame() {
    // Another renderer (a test's) may have borrowed the texture cache since the last frame.
    TextureCache::instance().attachBackend(&backend_);
    ImageSize surface = backend_.surfaceSize();
    Size design = Director::instance().getWinSize();
    if (design.width <= 0 || design.height <= 0) design = Size(960, 640);
    design_ = Rect(0, 0, design.width, design.height);
    visible_ = Director::visibleRectFor(Size(static_cast<float>(surface.width), static_cast<float>(surface.height)), design);
    sx_ = static_cast<float>(surface.width) / visible_.size.width;
    sy_ = static_cast<float>(surface.height) / visible_.size.height;
    designOnly_.clear();
    // Sharp art on dense surfaces: from one and a half pixels per unit the "@2x" files are drawn.
    TextureCache::instance().setContentScale(std::min(sx_, sy_) >= 1.5f ? 2.f : 1.f);
    stats_ = {};
    frame_.clear();
    frame_.width = surface.width;
    frame_.height = surface.height;
    batchFirstVertex_ = batchFirstIndex_ = 0;
}

void Renderer::pushDrawArea(bool designOnly) { designOnly_.push_back(designOnly); }

void Renderer::popDrawArea() {
    if (!designOnly_.empty()) designOnly_.pop_back();
}

void Renderer::endFrame() {
    flush();
    send();
    backend_.endFrame();
    std::swap(frame_, last_);
    haveLast_ = true;
    lastHandleChanges_ = TextureCache::instance().handleChanges();
}

void Renderer::send() {
    const bool partial = haveLast_ && backend_.keepsPicture() &&
                         lastHandleChanges_ == TextureCache::instance().handleChanges() &&
                         damage_.find(last_, frame_, backend_.clipsStretchedCoverExactly());
    if (!partial) {
        if (frame_.covered) backend_.beginCoveredFrame();
        else backend_.beginFrame();
        for (std::size_t i = 0; i < frame_.sentCount(); ++i) sendBatch(frame_.sent(i));
        return;
    }
    stats_.partial = true;
    stats_.rects = damage_.count();
    for (std::size_t i = 0; i < damage_.count(); ++i)
        stats_.damagedPixels += static_cast<long long>(damage_.rects()[i].width) * damage_.rects()[i].height;
    backend_.beginPartialFrame(damage_.rects(), damage_.count(), frame_.covered);
    if (damage_.count() == 0) return;
    for (std::size_t i = 0; i < frame_.sentCount(); ++i)
        if (damage_.touches(frame_.sent(i).bounds)) sendDamagedPieces(frame_.sent(i));
}

void Renderer::sendDamagedPieces(const DrawBatch& b) {
    const Vertex* v = frame_.vertices.data() + b.firstVertex;
    const int* idx = frame_.indices.data() + b.firstIndex;
    touching_.clear();
    forEachPiece(idx, b.indexCount, [&](std::size_t first, std::size_t count) {
        if (damage_.touches(pieceBox(v, idx + first, count))) touching_.insert(touching_.end(), idx + first, idx + first + count);
    });
    if (touching_.empty()) return;
    backend_.drawTriangles(b.texture, v, b.vertexCount, touching_.data(), touching_.size(), b.blend);
    ++stats_.batches;
}

void Renderer::sendBatch(const DrawBatch& b) {
    backend_.drawTriangles(b.texture, frame_.vertices.data() + b.firstVertex, b.vertexCount,
                           frame_.indices.data() + b.firstIndex, b.indexCount, b.blend);
    ++stats_.batches;
}

void Renderer::flush() {
    if (frame_.indices.size() == batchFirstIndex_) return;
    DrawBatch b{batchTexture_, batchBlend_, batchFirstVertex_, frame_.vertices.size() - batchFirstVertex_,
                batchFirstIndex_, frame_.indices.size() - batchFirstIndex_, PixelBox::none(), batchTexturePixels_};
    for (std::size_t i = b.firstVertex; i < frame_.vertices.size(); ++i) b.bounds.add(frame_.vertices[i].x, frame_.vertices[i].y);
    frame_.batches.push_back(b);
    batchFirstVertex_ = frame_.vertices.size();
    batchFirstIndex_ = frame_.indices.size();
}

bool Renderer::coversSurface(TextureHandle texture, const Vertex* q, BlendMode blend) const {
    if (!texture || (blend != BlendMode::Alpha && blend != BlendMode::Opaque)) return false;
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (int i = 0; i < 4; ++i) {
        if (q[i].a != 255) return false;
        x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x);
        y0 = std::min(y0, q[i].y), y1 = std::max(y1, q[i].y);
    }
    // Upright: every corner on the box's corners (a turned picture leaves the corners open).
    for (int i = 0; i < 4; ++i)
        if ((q[i].x != x0 && q[i].x != x1) || (q[i].y != y0 && q[i].y != y1)) return false;
    // Half a pixel's rounding is what the backends give an edge.
    if (x0 > 0.5f || y0 > 0.5f || x1 < frame_.width - 0.5f || y1 < frame_.height - 0.5f) return false;
    return backend_.textureIsOpaque(texture);
}

void Renderer::drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                             const int* indices, std::size_t indexCount, BlendMode blend) {
    if (indexCount == 0) return;
    TextureHandle handle = 0;
    ImageSize pixels;
    if (texture) {
        if (!texture->isValid() || !texture->handle()) return;
        handle = texture->handle();
        pixels = {texture->pixelWidth(), texture->pixelHeight()};
    }
    auto toSurface = [this](Vertex v) {
        Vec2 p = designToSurface({v.x, v.y});
        v.x = p.x;
        v.y = p.y;
        return v;
    };
    // Inside a layer that keeps to the design screen, on a surface that shows more: cut to it.
    // (On a surface of the design's aspect the design screen is the whole surface: nothing to cut.)
    if (!designOnly_.empty() && designOnly_.back() && showsBeyondDesign()) {
        const Vec2 lo = designToSurface({design_.minX(), design_.maxY()});
        const Vec2 hi = designToSurface({design_.maxX(), design_.minY()});
        clipScratch_.clear();
        for (std::size_t i = 0; i < vertexCount; ++i) clipScratch_.push_back(toSurface(vertices[i]));
        flushIfChanged(handle, blend);
        batchTexture_ = handle;
        batchTexturePixels_ = pixels;
        batchBlend_ = blend;
        const std::size_t before = frame_.indices.size();
        clipTriangles({lo.x, lo.y, hi.x, hi.y}, clipScratch_.data(), indices, indexCount, frame_.vertices,
                      frame_.indices, -static_cast<int>(batchFirstVertex_));
        stats_.triangles += static_cast<int>((frame_.indices.size() - before) / 3);
        return;
    }
    // An opaque picture over the whole surface hides all drawn before it: the frame starts there.
    bool covers = false;
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (vertexCount == 4 && indexCount == 6 && std::equal(indices, indices + 6, kQuad)) {
        Vertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = toSurface(vertices[i]);
        covers = coversSurface(handle, q, blend);
    }
    if (covers) flush();
    else flushIfChanged(handle, blend);
    if (covers) {
        frame_.coverBatch = frame_.batches.size();
        frame_.covered = true;
    }
    batchTexture_ = handle;
    batchTexturePixels_ = pixels;
    batchBlend_ = blend;
    const int base = static_cast<int>(frame_.vertices.size() - batchFirstVertex_);
    for (std::size_t i = 0; i < vertexCount; ++i) frame_.vertices.push_back(toSurface(vertices[i]));
    for (std::size_t i = 0; i < indexCount; ++i) frame_.indices.push_back(base + indices[i]);
    stats_.triangles += static_cast<int>(indexCount / 3);
}

void Renderer::flushIfChanged(TextureHandle handle, BlendMode blend) {
    if (frame_.indices.size() > batchFirstIndex_ && (handle != batchTexture_ || blend != batchBlend_)) flush();
}

void Renderer::drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend) {
    static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, corners, 4, kCorners, 6, blend);
}

void Renderer::fillRect(const Rect& r, Color3B color, uint8_t alpha) {
    if (alpha == 0) return;
    Vertex q[4];
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    for (int i = 0; i < 4; ++i) q[i] = Vertex{corners[i].x, corners[i].y, color.r, color.g, color.b, alpha, 0, 0};
    drawQuad(nullptr, q, BlendMode::Alpha);
}

}  // namespace hd
