// Bitmap-font maker: rasterises printable ASCII from an outline font into one
// page image plus an AngelCode BMFont text description. Glyphs are white with
// a dark outline so the game can tint labels (colour multiplies the white).
//
//   hd_fontgen <font file> <pixel size> <outline px> <face name> <out dir> <base name>
//
// Output is byte-for-byte reproducible: fixed packing order, no PNG time chunk.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

struct Glyph {
    int id = 0;
    int width = 0, height = 0;   // cell size in the page
    int left = 0, top = 0;       // cell origin relative to the pen (top is up from the baseline)
    int advance = 0;
    int x = 0, y = 0;            // place in the page
    std::vector<Rgba> pixels;
};

// Outline colour: a dark plum, which reads as "black" on every background of
// the game yet looks softer than pure black next to the cartoon art.
constexpr Rgba kOutline{38, 24, 48, 255};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "hd_fontgen: %s\n", what.c_str());
    std::exit(1);
}

FT_BitmapGlyph render(FT_Glyph source, FT_Stroker stroker) {
    FT_Glyph g = nullptr;
    if (FT_Glyph_Copy(source, &g)) fail("cannot copy a glyph");
    if (stroker && FT_Glyph_StrokeBorder(&g, stroker, 0, 1)) fail("cannot stroke a glyph");
    if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1)) fail("cannot rasterise a glyph");
    return reinterpret_cast<FT_BitmapGlyph>(g);
}

float coverage(FT_BitmapGlyph bg, int px, int py) {  // px, py relative to the bitmap's top-left
    const FT_Bitmap& b = bg->bitmap;
    if (px < 0 || py < 0 || px >= static_cast<int>(b.width) || py >= static_cast<int>(b.rows)) return 0.f;
    return b.buffer[py * b.pitch + px] / 255.f;
}

void writePng(const std::string& path, int w, int h, const std::vector<Rgba>& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) fail("libpng failed on " + path);
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(y) * w]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) fail("usage: hd_fontgen <font> <pixel size> <outline px> <face name> <out dir> <base name>");
    const std::string fontPath = argv[1];
    const int size = std::atoi(argv[2]);
    const int outline = std::atoi(argv[3]);
    const std::string faceName = argv[4], outDir = argv[5], base = argv[6];
    if (size < 4 || size > 256 || outline < 0 || outline > 16) fail("bad size or outline");

    FT_Library lib;
    if (FT_Init_FreeType(&lib)) fail("cannot start FreeType");
    FT_Face face;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) fail("cannot open font " + fontPath);
    if (FT_Set_Pixel_Sizes(face, 0, size)) fail("cannot set the pixel size");
    FT_Stroker stroker = nullptr;
    if (outline > 0) {
        if (FT_Stroker_New(lib, &stroker)) fail("cannot make a stroker");
        FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }

    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6) + 2 * outline;
    const int baseLine = ascender + outline;

    std::vector<Glyph> glyphs;
    for (int c = 32; c <= 126; ++c) {
        Glyph gl;
        gl.id = c;
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP)) fail("cannot load glyph " + std::to_string(c));
        gl.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6) + outline;
        FT_Glyph src;
        if (FT_Get_Glyph(face->glyph, &src)) fail("cannot get glyph " + std::to_string(c));
        FT_BitmapGlyph fill = render(src, nullptr);
        FT_BitmapGlyph border = stroker ? render(src, stroker) : nullptr;
        FT_BitmapGlyph box = border ? border : fill;
        gl.width = static_cast<int>(box->bitmap.width);
        gl.height = static_cast<int>(box->bitmap.rows);
        gl.left = box->left;
        gl.top = box->top;
        gl.pixels.resize(static_cast<size_t>(gl.width) * gl.height);
        for (int y = 0; y < gl.height; ++y)
            for (int x = 0; x < gl.width; ++x) {
                float fa = coverage(fill, x + gl.left - fill->left, y + fill->top - gl.top);
                float sa = border ? coverage(border, x, y) : 0.f;
                // Fill over outline, straight alpha.
                float a = fa + sa * (1.f - fa);
                Rgba p{0, 0, 0, 0};
                if (a > 0.f) {
                    auto mix = [&](unsigned char o) {
                        return static_cast<unsigned char>((255.f * fa + o * sa * (1.f - fa)) / a + 0.5f);
                    };
                    p = {mix(kOutline.r), mix(kOutline.g), mix(kOutline.b), static_cast<unsigned char>(a * 255.f + 0.5f)};
                }
                gl.pixels[static_cast<size_t>(y) * gl.width + x] = p;
            }
        FT_Done_Glyph(reinterpret_cast<FT_Glyph>(fill));
        if (border) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(border));
        FT_Done_Glyph(src);
        glyphs.push_back(std::move(gl));
    }

    // Shelf packing in code-point order with 1 px gaps (avoids bleeding under linear filtering).
    const int pad = 1;
    int pageW = 128;
    while (pageW < 1024) {
        long area = 0;
        for (const auto& g : glyphs) area += static_cast<long>(g.width + pad) * (g.height + pad);
        if (area * 3 / 2 < static_cast<long>(pageW) * pageW) break;
        pageW *= 2;
    }
    int x = pad, y = pad, shelf = 0;
    for (auto& g : glyphs) {
        if (x + g.width + pad > pageW) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + pad;
        shelf = std::max(shelf, g.height);
    }
    int pageH = 16;
    while (pageH < y + shelf + pad) pageH *= 2;

    std::vector<Rgba> page(static_cast<size_t>(pageW) * pageH, Rgba{0, 0, 0, 0});
    for (const auto& g : glyphs)
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                page[static_cast<size_t>(g.y + gy) * pageW + g.x + gx] = g.pixels[static_cast<size_t>(gy) * g.width + gx];
    writePng(outDir + "/" + base + ".png", pageW, pageH, page);

    std::ofstream fnt(outDir + "/" + base + ".fnt", std::ios::binary);
    if (!fnt) fail("cannot write the .fnt file");
    fnt << "info face=\"" << faceName << "\" size=" << size
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << pad << ","
        << pad << " outline=" << outline << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << baseLine << " scaleW=" << pageW << " scaleH=" << pageH
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << base << ".png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs)
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width << " height=" << g.height
            << " xoffset=" << g.left << " yoffset=" << (baseLine - g.top) << " xadvance=" << g.advance
            << " page=0 chnl=15\n";

    // Kerning from the font's kern table, when it has one.
    std::vector<std::string> kerns;
    if (FT_HAS_KERNING(face)) {
        for (const auto& a : glyphs)
            for (const auto& b : glyphs) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.id), FT_Get_Char_Index(face, b.id), FT_KERNING_DEFAULT,
                                   &k) == 0 &&
                    (k.x >> 6) != 0)
                    kerns.push_back("kerning first=" + std::to_string(a.id) + " second=" + std::to_string(b.id) +
                                    " amount=" + std::to_string(k.x >> 6));
            }
    }
    if (!kerns.empty()) {
        fnt << "kernings count=" << kerns.size() << "\n";
        for (const auto& k : kerns) fnt << k << "\n";
    }
    if (stroker) FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return fnt.good() ? 0 : 1;
}
