#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace hd {
namespace {

// A piece of the rectangle along one axis: [from, to) as offsets into the rectangle, and the
// same piece in texture units within one tile [texFrom, texTo).
struct Span {
    float from, to, texFrom, texTo;
};

// Cuts [start, start + length) of texture space into pieces that each lie in one tile of
// `period` units. Without repeat only the part inside the image [0, period) is kept.
void cutSpans(float start, float length, float period, bool repeat, std::vector<Span>& out) {
    out.clear();
    if (length <= 0 || period <= 0) return;
    float end = start + length;
    if (!repeat) {
        float a = std::max(start, 0.f), b = std::min(end, period);
        if (b > a) out.push_back({a - start, b - start, a, b});
        return;
    }
    // Integer tile indices, so a tiny period can never stall the loop on rounding.
    long first = static_cast<long>(std::floor(start / period));
    long last = static_cast<long>(std::ceil(end / period));
    for (long k = first; k < last; ++k) {
        float tileStart = static_cast<float>(k) * period;
        float a = std::max(start, tileStart), b = std::min(end, tileStart + period);
        if (b > a) out.push_back({a - start, b - start, a - tileStart, b - tileStart});
    }
}

// One image across a side shorter than it: its two border strips at their own width (at most a
// quarter of the side each, so a face always shows between them) and its middle squeezed.
void cutBorderedSpans(float length, float period, float border, std::vector<Span>& out) {
    const float b = std::min(border, period / 2);
    const float shown = std::min(b, length / 6);
    const Span pieces[] = {{0, shown, 0, b},
                           {shown, length - shown, b, period - b},
                           {length - shown, length, period - b, period}};
    for (const Span& s : pieces)
        if (s.to > s.from && s.texTo > s.texFrom) out.push_back(s);
}

// As cutSpans, with the period stretched so that a whole number of tiles (at least one) spans
// `length`; the pieces' texture coordinates are brought back to the image's own units. A side
// shorter than one tile with a border keeps the border's size (cutBorderedSpans).
void cutWholeSpans(float start, float length, float period, float border, std::vector<Span>& out) {
    out.clear();
    if (length <= 0 || period <= 0) return;
    if (border > 0 && length < period) {
        cutBorderedSpans(length, period, border, out);
        return;
    }
    float tiles = std::max(1.f, std::round(length / period));
    float stretched = length / tiles;
    float k = period / stretched;
    cutSpans(start / k, length, stretched, true, out);
    for (Span& s : out) {  // rounding must not step past the image's edge
        s.texFrom = std::min(s.texFrom * k, period);
        s.texTo = std::min(s.texTo * k, period);
    }
}

}  // namespace

Sprite* Sprite::newSprite() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create(const std::string& file) {
    auto* s = newSprite();
    Texture* t = TextureCache::instance().addImage(file);
    s->initWith(t, t ? Rect(0, 0, t->contentSize().width, t->contentSize().height) : Rect(), file);
    return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = newSprite();
    Texture* t = TextureCache::instance().addImage(file);
    s->initWith(t, t ? rect : Rect(), file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = newSprite();
    s->initWith(texture, texture ? Rect(0, 0, texture->contentSize().width, texture->contentSize().height) : Rect(),
                texture ? texture->fileName() : std::string());
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, const std::string& frameName) {
    auto* s = newSprite();
    s->initWith(texture, texture ? rect : Rect(),
                !frameName.empty() ? frameName : texture ? texture->fileName() : std::string());
    return s;
}

void Sprite::initWith(Texture* texture, const Rect& rect, const std::string& name) {
    texture_ = texture;
    name_ = name;
    setTextureRect(rect);
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect_.size);
}

void Sprite::setDisplayFrame(Texture* texture, const Rect& rect, const std::string& frameName) {
    texture_ = texture;
    name_ = frameName;
    setTextureRect(texture ? rect : Rect());
}

void Sprite::setRepeatWrap(bool on) {
    repeat_ = on;
    if (on && texture_) texture_->setLinearFilter(true);
}

void Sprite::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_ || !texture_->isValid() || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // Texture coordinates in design units, so an "@2x" file maps the same rectangle.
    const float texW = texture_->contentSize().width;
    const float texH = texture_->contentSize().height;
    const float w = rect_.size.width, h = rect_.size.height;

    // SDL cannot wrap texture coordinates, so a repeated rectangle becomes one quad per tile,
    // each with coordinates inside one copy of the image.
    thread_local std::vector<Span> xs, ys;
    if (repeat_ && repeatWhole_) {
        cutWholeSpans(rect_.origin.x, w, texW, tileBorder_.width, xs);
        cutWholeSpans(rect_.origin.y, h, texH, tileBorder_.height, ys);
    } else {
        cutSpans(rect_.origin.x, w, texW, repeat_, xs);
        cutSpans(rect_.origin.y, h, texH, repeat_, ys);
    }
    if (xs.empty() || ys.empty()) return;

    scratch_.clear();
    const Color3B c = color_;
    auto corner = [&](float offX, float offY) {
        // Offsets run right and down the image; the node's local y runs up.
        float lx = flipX_ ? w - offX : offX;
        float ly = flipY_ ? offY : h - offY;
        Vec2 p = toWorld.apply({lx, ly});
        return Quad::Corner{p.x, p.y};
    };
    for (const Span& sy : ys) {
        for (const Span& sx : xs) {
            Quad q;
            q.corners[0] = corner(sx.from, sy.to);  // the image's bottom-left
            q.corners[1] = corner(sx.to, sy.to);
            q.corners[2] = corner(sx.to, sy.from);
            q.corners[3] = corner(sx.from, sy.from);
            q.u0 = sx.texFrom / texW, q.u1 = sx.texTo / texW;
            q.v0 = sy.texFrom / texH, q.v1 = sy.texTo / texH;
            q.r = c.r, q.g = c.g, q.b = c.b, q.a = opacity;
            scratch_.push_back(q);
        }
    }
    if (fill_ != ScreenFill::None && r.showsBeyondDesign()) addScreenFill(r, toWorld, opacity);
    r.drawQuads(texture_.get(), scratch_.data(), scratch_.size(), blend_);
}

void Sprite::addScreenFill(const Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (toWorld.b != 0 || toWorld.c != 0 || toWorld.a <= 0 || toWorld.d <= 0) return;  // turned or mirrored by a parent
    const float texW = texture_->contentSize().width, texH = texture_->contentSize().height;
    const float w = rect_.size.width, h = rect_.size.height;
    // The picture's box on the design plane, and one copy's width there.
    const float px0 = toWorld.tx, py0 = toWorld.ty, pw = toWorld.a * w, ph = toWorld.d * h;
    const float py1 = py0 + ph;
    const Rect& vis = r.visibleArea();
    const Rect& des = r.designArea();
    // The strips the design screen leaves: left and right, or below and above.
    Rect strips[2];
    if (vis.size.width > des.size.width) {
        strips[0] = Rect(vis.minX(), vis.minY(), des.minX() - vis.minX(), vis.size.height);
        strips[1] = Rect(des.maxX(), vis.minY(), vis.maxX() - des.maxX(), vis.size.height);
    } else {
        strips[0] = Rect(vis.minX(), vis.minY(), vis.size.width, des.minY() - vis.minY());
        strips[1] = Rect(vis.minX(), des.maxY(), vis.size.width, vis.maxY() - des.maxY());
    }
    // A point of the picture (fractions across and down from its top-left) in the texture.
    auto texU = [&](float across) {
        float f = flipX_ ? 1 - across : across;
        return (rect_.origin.x + f * w) / texW;
    };
    auto texV = [&](float down) {
        float f = flipY_ ? 1 - down : down;
        return (rect_.origin.y + f * h) / texH;
    };
    // The picture's outermost unit of rows, drawn out over the strip: never an empty texture
    // rectangle, which backends that copy rectangles draw as nothing or worse.
    const float edgeDown = std::min(0.5f, 1 / std::max(h, 1.f));
    struct Row {
        float y0, y1, down0, down1;  // design y, bottom and top; fractions down the picture there
    };
    const Color3B c = color_;
    auto quad = [&](float x0, float x1, float u0, float u1, const Row& row) {
        // Corners as the picture's own: bottom-left, bottom-right, top-right, top-left.
        Quad q;
        q.corners[0] = {x0, row.y0};
        q.corners[1] = {x1, row.y0};
        q.corners[2] = {x1, row.y1};
        q.corners[3] = {x0, row.y1};
        q.u0 = u0, q.u1 = u1;
        q.v1 = texV(row.down0), q.v0 = texV(row.down1);
        q.r = c.r, q.g = c.g, q.b = c.b, q.a = opacity;
        scratch_.push_back(q);
    };
    for (const Rect& strip : strips) {
        if (strip.size.width <= 0 || strip.size.height <= 0 || pw <= 0 || ph <= 0) continue;
        Row rows[3];
        int rowCount = 0;
        // The picture's own rows, then its edges carried on where it meets the design's edge.
        {
            float y0 = std::max(py0, strip.minY()), y1 = std::min(py1, strip.maxY());
            if (y1 > y0) rows[rowCount++] = Row{y0, y1, 1 - (y0 - py0) / ph, 1 - (y1 - py0) / ph};
        }
        if (py0 <= des.minY() + 0.5f) {
            float y0 = strip.minY(), y1 = std::min(py0, strip.maxY());
            if (y1 > y0) rows[rowCount++] = Row{y0, y1, 1 - edgeDown, 1};
        }
        if (py1 >= des.maxY() - 0.5f) {
            float y0 = std::max(py1, strip.minY()), y1 = strip.maxY();
            if (y1 > y0) rows[rowCount++] = Row{y0, y1, 0, edgeDown};
        }
        // Copies side by side, numbered from the picture itself (0), each clipped to the strip.
        const int first = static_cast<int>(std::floor((strip.minX() - px0) / pw));
        const int last = static_cast<int>(std::ceil((strip.maxX() - px0) / pw)) - 1;
        for (int k = first; k <= last; ++k) {
            const float cx0 = px0 + static_cast<float>(k) * pw;
            const float x0 = std::max(cx0, strip.minX()), x1 = std::min(cx0 + pw, strip.maxX());
            if (x1 <= x0) continue;
            float a0 = (x0 - cx0) / pw, a1 = (x1 - cx0) / pw;
            if (fill_ == ScreenFill::Mirror && (k % 2 != 0)) a0 = 1 - a0, a1 = 1 - a1;
            for (int i = 0; i < rowCount; ++i) quad(x0, x1, texU(a0), texU(a1), rows[i]);
        }
    }
}

}  // namespace hd
