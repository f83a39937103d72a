// A bitmap font in the AngelCode BMFont text format (.fnt plus page PNGs), parsed once per file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>


namespace hd {

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // rectangle on the page, origin top-left
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

class BitmapFont {
public:
    // The parsed font of a .fnt asset, or null when the file is missing or malformed (one line
    // logged naming it). Both results are cached.
    static std::shared_ptr<const BitmapFont> load(const std::string& fntFile);
    static void purgeCache();

    // Parses the text of a .fnt file; fails with a reason. Pages are not loaded here.
    static std::unique_ptr<BitmapFont> parse(const std::string& text, std::string& error);

    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }
    const Glyph* glyph(uint32_t codepoint) const;
    int kerning(uint32_t first, uint32_t second) const;
    std::size_t pageCount() const { return pageFiles_.size(); }
    // A page's image as an asset name (resolved next to the .fnt file once loaded). Labels load
    // the textures themselves, so the font cache keeps no image alive.
    const std::string& pageFile(int id) const { return pageFiles_.at(static_cast<std::size_t>(id)); }

private:
    int lineHeight_ = 0, base_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, int> kernings_;
    std::vector<std::string> pageFiles_;
};

}  // namespace hd
