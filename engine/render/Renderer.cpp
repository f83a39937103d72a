#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/AreaClip.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace hd {

Renderer::Renderer(Backend& backend) : backend_(backend) {
    TextureCache::instance().attachBackend(&backend_);
    touching_.reserve(1024);
    designOnly_.reserve(16);
    for (DrawList* list : {&frame_, &last_}) {
        list->quads.reserve(1024);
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
    batchFirstQuad_ = 0;
}

void Renderer::pushDrawArea(bool designOnly) { designOnly_.push_back(designOnly); }

void Renderer::popDrawArea() {
    if (!designOnly_.empty()) designOnly_.pop_back();
}

// The order matters: flush adds the open batch to the list before it is sent, and the swap comes
// after sending because send compares frame_ with the older last_.
void Renderer::endFrame() {
    flush();
    send();
    backend_.endFrame();
    std::swap(frame_, last_);
    haveLast_ = true;
    // If this count has moved by the next send, the old list's handles can't be relied on for
    // comparison and the whole frame is painted.
    lastHandleChanges_ = TextureCache::instance().handleChanges();
}

void Renderer::send() {
    const bool partial = haveLast_ && backend_.keepsPicture() &&
                         lastHandleChanges_ == TextureCache::instance().handleChanges() &&
                         damage_.find(last_, frame_, backend_.clipsStretchedCoverExactly(),
                                                     backend_.clipsStretchedQuadsExactly());
    if (!partial) {
        if (frame_.covered) backend_.beginCoveredFrame();
        else backend_.beginFrame();
        for (std::size_t i = 0; i < frame_.sentCount(); ++i) {
            const DrawBatch& b = frame_.sent(i);
            backend_.drawQuads(b.texture, frame_.quadsOf(b), b.quadCount, b.blend);
            ++stats_.batches;
        }
        return;
    }
    stats_.partial = true;
    stats_.rects = damage_.count();
    backend_.beginPartialFrame();
    for (std::size_t i = 0; i < damage_.count(); ++i) {
        const PixelRect& r = damage_.rects()[i];
        stats_.damagedPixels += static_cast<long long>(r.width) * r.height;
        sendDamage(r);
    }
}

void Renderer::sendDamage(const PixelRect& r) {
    // One clip at a time: SDL clips to one rectangle only, and a 2D canvas draws far more slowly
    // under a clip of several. Each rectangle is cleared unless the backdrop covers it.
    backend_.clip(r, frame_.covered);
    for (std::size_t i = 0; i < frame_.sentCount(); ++i) {
        const DrawBatch& b = frame_.sent(i);
        if (!reaches(b.bounds, r)) continue;
        const Quad* quads = frame_.quadsOf(b);
        touching_.clear();
        for (std::size_t k = 0; k < b.quadCount; ++k)
            if (reaches(quadBox(quads[k]), r)) touching_.push_back(quads[k]);
        if (touching_.empty()) continue;
        backend_.drawQuads(b.texture, touching_.data(), touching_.size(), b.blend);
        ++stats_.batches;
    }
    backend_.unclip();
}

void Renderer::flush() {
    if (frame_.quads.size() == batchFirstQuad_) return;
    DrawBatch b{batchTexture_, batchBlend_, batchFirstQuad_, frame_.quads.size() - batchFirstQuad_, PixelBox::none(),
                batchTexturePixels_};
    // Every corner counts, even of a quad of no size: a batch is skipped only where each quad would be.
    for (std::size_t i = b.firstQuad; i < frame_.quads.size(); ++i)
        for (const Quad::Corner& c : frame_.quads[i].corners) b.bounds.add(c.x, c.y);
    frame_.batches.push_back(b);
    batchFirstQuad_ = frame_.quads.size();
}

bool Renderer::coversSurface(TextureHandle texture, const Quad& q, BlendMode blend) const {
    if (!texture || q.a != 255 || (blend != BlendMode::Alpha && blend != BlendMode::Opaque)) return false;
    const PixelBox box = quadBox(q);
    // Upright: every corner on the box's corners (a turned picture leaves the corners open).
    for (const Quad::Corner& c : q.corners)
        if ((c.x != box.x0 && c.x != box.x1) || (c.y != box.y0 && c.y != box.y1)) return false;
    // Half a pixel's rounding is what the backends give an edge.
    if (box.x0 > 0.5f || box.y0 > 0.5f || box.x1 < frame_.width - 0.5f || box.y1 < frame_.height - 0.5f) return false;
    return backend_.textureIsOpaque(texture);
}

void Renderer::drawQuads(const Texture* texture, const Quad* quads, std::size_t count, BlendMode blend) {
    if (count == 0) return;
    TextureHandle handle = 0;
    ImageSize pixels;
    if (texture) {
        if (!texture->isValid() || !texture->handle()) return;
        handle = texture->handle();
        pixels = {texture->pixelWidth(), texture->pixelHeight()};
    }
    auto toSurface = [this](Quad q) {
        for (Quad::Corner& c : q.corners) {
            Vec2 p = designToSurface({c.x, c.y});
            c.x = p.x;
            c.y = p.y;
        }
        return q;
    };
    // Inside a layer that keeps to the design screen, on a surface that shows more: cut to it.
    // (On a surface of the design's aspect the design screen is the whole surface: nothing to cut.)
    if (!designOnly_.empty() && designOnly_.back() && showsBeyondDesign()) {
        const Vec2 lo = designToSurface({design_.minX(), design_.maxY()});
        const Vec2 hi = designToSurface({design_.maxX(), design_.minY()});
        const ClipBox box{lo.x, lo.y, hi.x, hi.y};
        if (frame_.quads.size() > batchFirstQuad_ && (handle != batchTexture_ || blend != batchBlend_)) flush();
        batchTexture_ = handle;
        batchTexturePixels_ = pixels;
        batchBlend_ = blend;
        for (std::size_t i = 0; i < count; ++i) {
            Quad q = toSurface(quads[i]);
            if (!cutQuad(box, q)) continue;
            frame_.quads.push_back(q);
            ++stats_.quads;
        }
        return;
    }
    // An opaque picture over the whole surface, drawn alone, hides all drawn before it: the
    // frame starts there.
    const bool covers = count == 1 && coversSurface(handle, toSurface(quads[0]), blend);
    if (covers || (frame_.quads.size() > batchFirstQuad_ && (handle != batchTexture_ || blend != batchBlend_))) flush();
    if (covers) {
        frame_.coverBatch = frame_.batches.size();
        frame_.covered = true;
    }
    batchTexture_ = handle;
    batchTexturePixels_ = pixels;
    batchBlend_ = blend;
    for (std::size_t i = 0; i < count; ++i) frame_.quads.push_back(toSurface(quads[i]));
    stats_.quads += static_cast<int>(count);
}

void Renderer::fillRect(const Rect& r, Color3B color, uint8_t alpha) {
    if (alpha == 0) return;
    Quad q;
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    for (int i = 0; i < 4; ++i) q.corners[i] = {corners[i].x, corners[i].y};
    q.r = color.r, q.g = color.g, q.b = color.b, q.a = alpha;
    drawQuad(nullptr, q, BlendMode::Alpha);
}

}  // namespace hd
