#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace hd {

Renderer::Renderer(Backend& backend) : backend_(backend) {
    TextureCache::instance().attachBackend(&backend_);
    vertices_.reserve(1024);
    indices_.reserve(1536);
}

void Renderer::beginFrame() {
    // Another renderer (a test's) may have borrowed the texture cache since the last frame.
    TextureCache::instance().attachBackend(&backend_);
    ImageSize surface = backend_.surfaceSize();
    Size design = Director::instance().getWinSize();
    if (design.width <= 0 || design.height <= 0) design = Size(960, 640);
    sx_ = static_cast<float>(surface.width) / design.width;
    sy_ = static_cast<float>(surface.height) / design.height;
    designHeight_ = design.height;
    // Sharp art on dense surfaces: from one and a half pixels per unit the "@2x" files are drawn.
    TextureCache::instance().setContentScale(std::min(sx_, sy_) >= 1.5f ? 2.f : 1.f);
    stats_ = {};
    vertices_.clear();
    indices_.clear();
    backend_.beginFrame();
}

void Renderer::endFrame() {
    flush();
    backend_.endFrame();
}

void Renderer::flush() {
    if (indices_.empty()) return;
    backend_.drawTriangles(batchTexture_, vertices_.data(), vertices_.size(), indices_.data(), indices_.size(),
                           batchBlend_);
    ++stats_.batches;
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawTriangles(const Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                             const int* indices, std::size_t indexCount, BlendMode blend) {
    if (indexCount == 0) return;
    TextureHandle handle = 0;
    if (texture) {
        if (!texture->isValid() || !texture->handle()) return;
        handle = texture->handle();
    }
    if (!indices_.empty() && (handle != batchTexture_ || blend != batchBlend_)) flush();
    batchTexture_ = handle;
    batchBlend_ = blend;
    int base = static_cast<int>(vertices_.size());
    for (std::size_t i = 0; i < vertexCount; ++i) {
        Vertex v = vertices[i];
        Vec2 p = designToSurface({v.x, v.y});
        v.x = p.x;
        v.y = p.y;
        vertices_.push_back(v);
    }
    for (std::size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
    stats_.triangles += static_cast<int>(indexCount / 3);
}

void Renderer::drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend) {
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, corners, 4, kQuad, 6, blend);
}

void Renderer::fillRect(const Rect& r, Color3B color, uint8_t alpha) {
    if (alpha == 0) return;
    Vertex q[4];
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    for (int i = 0; i < 4; ++i) q[i] = Vertex{corners[i].x, corners[i].y, color.r, color.g, color.b, alpha, 0, 0};
    drawQuad(nullptr, q, BlendMode::Alpha);
}

}  // namespace hd
