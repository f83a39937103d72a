// Bitmap-font maker: rasterises printable ASCII from an outline font into one
// page image plus an AngelCode BMFont text description. Glyphs are white with
// a dark outline so the game can tint labels (colour multiplies the white).
//
//   hd_fontgen <font file> <pixel size> <outline px> <face name> <out dir> <base name> [1|2|4]
//
// With density 2 the glyphs are rasterised at twice the size and every metric, cell and place in
// the page is a multiple of 2: "<base>@2x.png" is that page, "<base>.png" the same page halved,
// and the .fnt holds the metrics in design units, which fit both pages.
//
// Density 4 is for a font the game shows enlarged: it writes the same .fnt and the same two pages
// as density 2, plus "<base>@4x.png", where every glyph is rasterised again at four times the size
// into its cell of the double page, doubled. The layout stays that of density 2 so that a label's
// size is the same whether its font has a "@4x" page or not.
//
// Each glyph carries a soft drop shadow below and right of its outline, so a label still reads
// where it stands over busy art.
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

// The most alpha a "@4x" glyph may lose at the edge of its cell (see main).
constexpr int kMostCutAlpha = 8;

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

// The pixels of a glyph's cell, whose top-left corner is (left, top) from the pen (top is up from
// the baseline): the fill over its outline over a soft shadow of both, down and right by shadow.
std::vector<Rgba> paintCell(FT_BitmapGlyph fill, FT_BitmapGlyph border, int left, int top, int width, int height,
                            int shadow) {
    std::vector<Rgba> pixels(static_cast<size_t>(width) * height);
    // Coverage of the outlined glyph at a cell pixel.
    auto outlined = [&](int x, int y, float& fa, float& sa) {
        fa = coverage(fill, x + left - fill->left, y + fill->top - top);
        sa = border ? coverage(border, x + left - border->left, y + border->top - top) : 0.f;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float fa, sa, sfa, ssa;
            outlined(x, y, fa, sa);
            outlined(x - shadow, y - shadow, sfa, ssa);
            // The shadow (outline colour, soft) under the outline, the fill over both.
            sa = sa + 0.55f * (sfa + ssa * (1.f - sfa)) * (1.f - sa);
            float a = fa + sa * (1.f - fa);
            Rgba p{0, 0, 0, 0};
            if (a > 0.f) {
                auto mix = [&](unsigned char o) {
                    return static_cast<unsigned char>((255.f * fa + o * sa * (1.f - fa)) / a + 0.5f);
                };
                p = {mix(kOutline.r), mix(kOutline.g), mix(kOutline.b), static_cast<unsigned char>(a * 255.f + 0.5f)};
            }
            pixels[static_cast<size_t>(y) * width + x] = p;
        }
    return pixels;
}

int roundDown(int v, int d) { return v >= 0 ? v / d * d : -((-v + d - 1) / d * d); }
int roundUp(int v, int d) { return -roundDown(-v, d); }
int roundNearest(int v, int d) { return roundDown(v + d / 2, d); }

// Halves (or keeps, d = 1) a page by averaging d x d blocks in premultiplied alpha, so the edges
// of the smaller page stay as smooth as those of the big one.
std::vector<Rgba> shrink(const std::vector<Rgba>& big, int w, int h, int d) {
    if (d == 1) return big;
    std::vector<Rgba> out(static_cast<size_t>(w / d) * (h / d), Rgba{0, 0, 0, 0});
    for (int y = 0; y < h / d; ++y)
        for (int x = 0; x < w / d; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < d; ++j)
                for (int i = 0; i < d; ++i) {
                    const Rgba& p = big[static_cast<size_t>(y * d + j) * w + x * d + i];
                    float pa = p.a / 255.f;
                    r += p.r * pa;
                    g += p.g * pa;
                    b += p.b * pa;
                    a += pa;
                }
            if (a <= 0.f) continue;
            auto c = [&](float v) { return static_cast<unsigned char>(std::min(255.f, v / a + 0.5f)); };
            out[static_cast<size_t>(y) * (w / d) + x] = {c(r), c(g), c(b),
                                                         static_cast<unsigned char>(a / (d * d) * 255.f + 0.5f)};
        }
    return out;
}

// Copies a cell's pixels into the page at (x, y).
void place(std::vector<Rgba>& page, int pageW, int x, int y, int width, int height, const std::vector<Rgba>& cell) {
    for (int cy = 0; cy < height; ++cy)
        for (int cx = 0; cx < width; ++cx)
            page[static_cast<size_t>(y + cy) * pageW + x + cx] = cell[static_cast<size_t>(cy) * width + cx];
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
    if (argc != 7 && argc != 8)
        fail("usage: hd_fontgen <font> <pixel size> <outline px> <face name> <out dir> <base name> [1|2|4]");
    const std::string fontPath = argv[1];
    const int designSize = std::atoi(argv[2]);
    const int designOutline = std::atoi(argv[3]);
    const std::string faceName = argv[4], outDir = argv[5], base = argv[6];
    const int density = argc == 8 ? std::atoi(argv[7]) : 1;
    if (designSize < 4 || designSize > 256 || designOutline < 0 || designOutline > 16) fail("bad size or outline");
    if (density != 1 && density != 2 && density != 4) fail("density must be 1, 2 or 4");
    // The grid of the metrics and the layout: a "@4x" page is drawn over the double page's.
    const int d = std::min(density, 2);
    // Everything below is in pixels of the dense page.
    const int size = designSize * d;
    const int outline = designOutline * d;
    const int shadow = std::max(1, designOutline / 2) * d;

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
    const int lineHeight = roundNearest(static_cast<int>(face->size->metrics.height >> 6) + 2 * outline, d);
    const int baseLine = roundUp(ascender + outline, d);

    std::vector<Glyph> glyphs;
    for (int c = 32; c <= 126; ++c) {
        Glyph gl;
        gl.id = c;
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP)) fail("cannot load glyph " + std::to_string(c));
        gl.advance = roundNearest(static_cast<int>((face->glyph->advance.x + 32) >> 6) + outline, d);
        FT_Glyph src;
        if (FT_Get_Glyph(face->glyph, &src)) fail("cannot get glyph " + std::to_string(c));
        FT_BitmapGlyph fill = render(src, nullptr);
        FT_BitmapGlyph border = stroker ? render(src, stroker) : nullptr;
        FT_BitmapGlyph box = border ? border : fill;
        const int boxW = static_cast<int>(box->bitmap.width), boxH = static_cast<int>(box->bitmap.rows);
        // The cell holds the outline and its shadow, its edges on multiples of the density.
        gl.left = roundDown(box->left, d);
        gl.top = roundUp(box->top, d);
        gl.width = boxW > 0 ? roundUp(box->left + boxW + shadow - gl.left, d) : 0;
        gl.height = boxH > 0 ? roundUp(gl.top - (box->top - boxH) + shadow, d) : 0;
        gl.pixels = paintCell(fill, border, gl.left, gl.top, gl.width, gl.height, shadow);
        FT_Done_Glyph(reinterpret_cast<FT_Glyph>(fill));
        if (border) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(border));
        FT_Done_Glyph(src);
        glyphs.push_back(std::move(gl));
    }

    // Shelf packing in code-point order with 1 px gaps (avoids bleeding under linear filtering).
    const int pad = d;
    int pageW = 128 * d;
    while (pageW < 1024 * d) {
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
    int pageH = 16 * d;
    while (pageH < y + shelf + pad) pageH *= 2;

    std::vector<Rgba> page(static_cast<size_t>(pageW) * pageH, Rgba{0, 0, 0, 0});
    for (const auto& g : glyphs) place(page, pageW, g.x, g.y, g.width, g.height, g.pixels);
    if (d > 1) writePng(outDir + "/" + base + "@2x.png", pageW, pageH, page);
    writePng(outDir + "/" + base + ".png", pageW / d, pageH / d, shrink(page, pageW, pageH, d));

    if (density == 4) {
        // Each glyph again at twice the double page's size, in its cell there doubled. The cell was
        // rounded out from the double page's ink, which a finer raster of the same outline stays
        // inside, near enough; the check below says so rather than clip a glyph unseen.
        const int k = 2;
        if (FT_Set_Pixel_Sizes(face, 0, size * k)) fail("cannot set the pixel size");
        FT_Stroker fine = nullptr;
        if (outline > 0) {
            if (FT_Stroker_New(lib, &fine)) fail("cannot make a stroker");
            FT_Stroker_Set(fine, outline * k * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        }
        std::vector<Rgba> big(static_cast<size_t>(pageW * k) * pageH * k, Rgba{0, 0, 0, 0});
        for (const auto& g : glyphs) {
            if (g.width == 0 || g.height == 0) continue;
            FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(g.id));
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP)) fail("cannot load glyph " + std::to_string(g.id));
            FT_Glyph src;
            if (FT_Get_Glyph(face->glyph, &src)) fail("cannot get glyph " + std::to_string(g.id));
            FT_BitmapGlyph fill = render(src, nullptr);
            FT_BitmapGlyph border = fine ? render(src, fine) : nullptr;
            const int left = g.left * k, top = g.top * k, width = g.width * k, height = g.height * k;
            // Painted with a margin, to weigh what the cell would cut off.
            const int m = 2 * k;
            std::vector<Rgba> wide = paintCell(fill, border, left - m, top + m, width + 2 * m, height + 2 * m, shadow * k);
            std::vector<Rgba> cell(static_cast<size_t>(width) * height);
            int cut = 0;
            for (int y = 0; y < height + 2 * m; ++y)
                for (int x = 0; x < width + 2 * m; ++x) {
                    const Rgba& p = wide[static_cast<size_t>(y) * (width + 2 * m) + x];
                    if (x >= m && y >= m && x < width + m && y < height + m)
                        cell[static_cast<size_t>(y - m) * width + x - m] = p;
                    else
                        cut = std::max(cut, static_cast<int>(p.a));
                }
            // Hinting at the finer size may move an edge a pixel out; the faint fringe (a few
            // of 255) may go, but not what shows.
            if (cut > kMostCutAlpha)
                fail("glyph " + std::to_string(g.id) + " does not fit its cell at density 4 (alpha " +
                     std::to_string(cut) + " cut off)");
            place(big, pageW * k, g.x * k, g.y * k, width, height, cell);
            FT_Done_Glyph(reinterpret_cast<FT_Glyph>(fill));
            if (border) FT_Done_Glyph(reinterpret_cast<FT_Glyph>(border));
            FT_Done_Glyph(src);
        }
        if (fine) FT_Stroker_Done(fine);
        writePng(outDir + "/" + base + "@4x.png", pageW * k, pageH * k, big);
    }

    std::ofstream fnt(outDir + "/" + base + ".fnt", std::ios::binary);
    if (!fnt) fail("cannot write the .fnt file");
    fnt << "info face=\"" << faceName << "\" size=" << designSize
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << pad / d
        << "," << pad / d << " outline=" << designOutline << "\n";
    fnt << "common lineHeight=" << lineHeight / d << " base=" << baseLine / d << " scaleW=" << pageW / d
        << " scaleH=" << pageH / d << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << base << ".png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs)
        fnt << "char id=" << g.id << " x=" << g.x / d << " y=" << g.y / d << " width=" << g.width / d
            << " height=" << g.height / d << " xoffset=" << g.left / d << " yoffset=" << (baseLine - g.top) / d
            << " xadvance=" << g.advance / d << " page=0 chnl=15\n";

    // Kerning from the font's kern table, when it has one.
    std::vector<std::string> kerns;
    if (FT_HAS_KERNING(face)) {
        for (const auto& a : glyphs)
            for (const auto& b : glyphs) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.id), FT_Get_Char_Index(face, b.id), FT_KERNING_DEFAULT,
                                   &k) == 0 &&
                    roundNearest(static_cast<int>(k.x >> 6), d) != 0)
                    kerns.push_back("kerning first=" + std::to_string(a.id) + " second=" + std::to_string(b.id) +
                                    " amount=" + std::to_string(roundNearest(static_cast<int>(k.x >> 6), d) / d));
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
