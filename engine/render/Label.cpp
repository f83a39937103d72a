/*
 * Turns a UTF-8 string into tinted glyph quads from a bitmap font. Changing the text or the
 * alignment runs layout() again, which measures the lines, sets the content size and places the
 * visible glyphs in the label's own coordinates. draw() only moves those stored glyphs to world
 * space and hands them to the Renderer, one call for each font page in use. The font and its page
 * textures must be in place before the first layout, so create() sets the text last.
 */
#include "engine/render/Label.h"

#include "engine/render/BitmapFont.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace hd {
namespace {

// Decodes UTF-8; a broken sequence yields U+FFFD for its first byte and decoding goes on.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        // Tested before the loop, so a sequence cut off by the end of the string is not read past
        // it.
        bool ok = i + extra < s.size();
        // The lead byte's length bits are masked off, then each following byte adds six bits: C3
        // A9 gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the bad lead byte alone, so in C3 41 the 'A' is still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }

Label* Label::create(const std::string& text, const std::string& fontFile) {
    auto* l = new Label();
    l->autorelease();
    l->fontFile_ = fontFile;
    l->font_ = BitmapFont::load(fontFile);
    if (l->font_) {
        // One entry per font page, in page order: layout() and draw() index pages_ by a glyph's
        // page number.
        for (std::size_t i = 0; i < l->font_->pageCount(); ++i)
            l->pages_.emplace_back(TextureCache::instance().addImage(l->font_->pageFile(static_cast<int>(i))));
    }
    l->setString(text);
    return l;
}

void Label::setString(const std::string& text) {
    text_ = text;
    layout();
}

void Label::setAlignment(Alignment a) {
    align_ = a;
    layout();
}

void Label::layout() {
    quads_.clear();
    if (!font_ || text_.empty()) {
        setContentSize(Size());
        return;
    }
    // First pass: the advance of every line, which sets the width.
    std::vector<uint32_t> cps = decodeUtf8(text_);
    // Begins with one line and '\n' opens another, so "a\n" is two lines high.
    std::vector<float> lineWidths(1, 0.f);
    uint32_t prev = 0;
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            lineWidths.push_back(0.f);
            prev = 0;
            continue;
        }
        const Glyph* g = font_->glyph(cp);
        // A character the font lacks takes no room and leaves prev alone, so its neighbours are
        // kerned as a pair. The second pass must skip the same way, or the lines no longer match
        // their measured widths.
        if (!g) continue;
        if (prev) lineWidths.back() += static_cast<float>(font_->kerning(prev, cp));
        lineWidths.back() += static_cast<float>(g->xadvance);
        prev = cp;
    }
    float width = 0;
    for (float w : lineWidths) width = std::max(width, w);
    const float lineHeight = static_cast<float>(font_->lineHeight());
    const float height = lineHeight * static_cast<float>(lineWidths.size());
    setContentSize(Size(width, height));

    // Second pass: glyph quads, lines from the top down.
    const float alignFactor = align_ == Alignment::Left ? 0.f : align_ == Alignment::Center ? 0.5f : 1.f;
    std::size_t line = 0;
    // The factor says how much of the spare width goes to the left: a 60-wide line in a 100-wide
    // label starts at 0, 20 or 40.
    float penX = (width - lineWidths[0]) * alignFactor;
    prev = 0;
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            ++line;
            penX = (width - lineWidths[line]) * alignFactor;
            prev = 0;
            continue;
        }
        const Glyph* g = font_->glyph(cp);
        if (!g) continue;
        if (prev) penX += static_cast<float>(font_->kerning(prev, cp));
        prev = cp;
        Texture* page = pages_[static_cast<std::size_t>(g->page)].get();
        // A glyph without a picture, such as a space, gets no quad but still moves the pen.
        if (g->width > 0 && g->height > 0 && page) {
            // yoffset counts down from the line's top while y runs up: with two lines of 20
            // (height 40), a glyph on the second with yoffset 3 has its top at 40 - 20 - 3 = 17.
            float top = height - static_cast<float>(line) * lineHeight - static_cast<float>(g->yoffset);
            PlacedGlyph q;
            q.local = Rect(penX + static_cast<float>(g->xoffset), top - static_cast<float>(g->height),
                           static_cast<float>(g->width), static_cast<float>(g->height));
            // Glyph rectangles are in design units; an "@2x" page has the same layout at twice the pixels.
            float pw = page->contentSize().width, ph = page->contentSize().height;
            q.u0 = static_cast<float>(g->x) / pw;
            q.v0 = static_cast<float>(g->y) / ph;
            q.u1 = static_cast<float>(g->x + g->width) / pw;
            q.v1 = static_cast<float>(g->y + g->height) / ph;
            q.page = g->page;
            quads_.push_back(q);
        }
        penX += static_cast<float>(g->xadvance);
    }
}

void Label::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (quads_.empty() || opacity == 0) return;
    const Color3B c = color_;
    // A drawQuads() call takes one texture, so the glyphs are gathered page by page; scratch_ is a
    // member to keep its storage between frames.
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        scratch_.clear();
        for (const PlacedGlyph& q : quads_) {
            if (static_cast<std::size_t>(q.page) != page) continue;
            const Rect& l = q.local;
            const Vec2 pts[4] = {{l.minX(), l.minY()}, {l.maxX(), l.minY()}, {l.maxX(), l.maxY()}, {l.minX(), l.maxY()}};
            hd::Quad drawn;
            for (int i = 0; i < 4; ++i) {
                Vec2 p = toWorld.apply(pts[i]);
                drawn.corners[i] = {p.x, p.y};
            }
            drawn.u0 = q.u0, drawn.v0 = q.v0, drawn.u1 = q.u1, drawn.v1 = q.v1;
            drawn.r = c.r, drawn.g = c.g, drawn.b = c.b, drawn.a = opacity;
            scratch_.push_back(drawn);
        }
        if (!scratch_.empty()) r.drawQuads(pages_[page].get(), scratch_.data(), scratch_.size(), BlendMode::Alpha);
    }
}

}  // namespace hd
