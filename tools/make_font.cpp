// Generates the bitmap font the game's labels use: a text BMFont file ("puzzle.fnt") and its
// page picture ("puzzle.png"), rendered from a TrueType face through FreeType. Glyphs are white
// with their coverage in alpha, so a label's colour tints them.
//
// Usage: make_font [font.ttf] [output-folder] [pixel-size]

#include <SDL.h>
#include <SDL_image.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Both ends are included, so the font holds at most 95 glyphs; characters that fail to load are
// left out.
constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kSpacing = 2;  // empty pixels between glyphs, so filtering never bleeds across
// The width is fixed; only the page height grows with the glyphs.
constexpr int kPageWidth = 512;

// One rendered character. The packer fills in x and y later, and they stay 0 for blank glyphs;
// yoffset counts down from the top of the line to the first bitmap row.
struct Glyph {
    int id = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0;
    int xadvance = 0;
    std::vector<unsigned char> coverage;  // width * height
};

// A pair is named by character codes, not by the face's glyph indices; amount is in whole pixels.
struct Kerning {
    int first, second, amount;
};

// Doubles from 1 until v fits: 300 gives 512, and 512 stays 512.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Places the glyphs on shelves, tallest first, and returns the page height needed.
int pack(std::vector<Glyph>& glyphs) {
    // Sorting pointers lets the positions land in the caller's glyphs while that vector keeps its
    // character order for the output.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) order.push_back(&g);
    // The first glyph on a shelf is its tallest, so later ones waste little height. The stable
    // sort keeps equal heights in character order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (Glyph* g : order) {
        if (g->width == 0 || g->height == 0) {
            continue;  // blank glyphs (space) need no pixels
        }
        // The gap on the right must fit too: at x = 480 a glyph 30 wide ends exactly at 512 and
        // stays, while one 31 wide starts a new shelf.
        if (x + g->width + kSpacing > kPageWidth) {
            x = kSpacing;
            y += shelf + kSpacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + kSpacing;
        shelf = std::max(shelf, g->height);
    }
    // Counts the last, still open shelf and a gap below it: y = 2 with a shelf of 40 gives 44.
    return y + shelf + kSpacing;
}

}  // namespace

// Renders the glyphs, collects kerning, packs and paints the page, then writes the picture before
// the text file that refers to it. It returns 0 only when both are written.
int main(int argc, char** argv) {
    const std::string fontPath =
        argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::string outDir = argc > 2 ? argv[2] : ".";
    // atoi gives 0 for text that is no number, which the range check below then rejects.
    const int pixelSize = argc > 3 ? std::atoi(argv[3]) : 48;
    if (pixelSize < 6 || pixelSize > 256) {
        std::fprintf(stderr, "make_font: pixel size must be between 6 and 256\n");
        return 1;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_font: cannot start FreeType\n");
        return 1;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        std::fprintf(stderr, "make_font: cannot open %s at %d px\n", fontPath.c_str(), pixelSize);
        FT_Done_FreeType(library);
        return 1;
    }

    // FreeType's scaled metrics are in 1/64 pixel. The ascender is rounded down and the line
    // height up: 3000 units would give 46 and 47.
    const int base = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);

    std::vector<Glyph> glyphs;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "make_font: no glyph for character %d, skipped\n", c);
            continue;
        }
        // The face has one slot that the next load overwrites, so everything needed is copied into
        // g here.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph g;
        g.id = c;
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        g.xoffset = slot->bitmap_left;
        // bitmap_top is measured up from the baseline, so it is turned round: base 45 and top 35
        // give 10 pixels below the line's top.
        g.yoffset = g.height > 0 ? base - slot->bitmap_top : 0;
        // Adding half a pixel rounds to the nearest: 1250 units (19.53 pixels) become 20.
        g.xadvance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            // Source rows are pitch bytes apart, which can exceed the width; the copy is packed
            // without padding.
            const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + static_cast<size_t>(row) * g.width);
        }
        glyphs.push_back(std::move(g));
    }

    // Kerning pairs from the face's kerning table, where it has one.
    std::vector<Kerning> kernings;
    if (FT_HAS_KERNING(face)) {
        for (const Glyph& a : glyphs) {
            const FT_UInt ia = FT_Get_Char_Index(face, static_cast<FT_ULong>(a.id));
            for (const Glyph& b : glyphs) {
                const FT_UInt ib = FT_Get_Char_Index(face, static_cast<FT_ULong>(b.id));
                FT_Vector delta{0, 0};
                // The default mode returns scaled distances in 1/64 pixel, hence the division
                // below. A pair whose lookup fails is skipped.
                if (FT_Get_Kerning(face, ia, ib, FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int amount = static_cast<int>(std::lround(delta.x / 64.0));
                // Pairs that round to zero are left out: -90 units become -1 and are kept, -20
                // become 0 and are dropped.
                if (amount != 0)
                    kernings.push_back({a.id, b.id, amount});
            }
        }
    }

    // Packing has to come before painting and writing, since both read the positions it stores.
    const int pageHeight = nextPowerOfTwo(pack(glyphs));
    SDL_Surface* page =
        SDL_CreateRGBSurfaceWithFormat(0, kPageWidth, pageHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (page == nullptr) {
        std::fprintf(stderr, "make_font: %s\n", SDL_GetError());
        return 1;
    }
    // White everywhere; only alpha carries the glyphs.
    for (int y = 0; y < pageHeight; ++y) {
        auto* row = static_cast<Uint8*>(page->pixels) + y * page->pitch;
        for (int x = 0; x < kPageWidth; ++x) {
            // RGBA32 means the bytes lie in the order R, G, B, A on any machine, so offset 3 is
            // alpha. White under transparent pixels keeps filtered glyph edges from darkening.
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = 0;
        }
    }
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y) {
            auto* row = static_cast<Uint8*>(page->pixels) + (g.y + y) * page->pitch;
            for (int x = 0; x < g.width; ++x) {
                // Blank glyphs never get here, as their loops run zero times.
                row[(g.x + x) * 4 + 3] = g.coverage[static_cast<size_t>(y) * g.width + x];
            }
        }
    }

    // The text file names the page by this bare name, without the output folder, so the two files
    // can be moved together.
    const std::string pngName = "puzzle.png";
    const std::string pngPath = outDir + "/" + pngName;
    const std::string fntPath = outDir + "/puzzle.fnt";
    if (IMG_SavePNG(page, pngPath.c_str()) != 0) {
        std::fprintf(stderr, "make_font: cannot write %s: %s\n", pngPath.c_str(), IMG_GetError());
        SDL_FreeSurface(page);
        return 1;
    }
    SDL_FreeSurface(page);

    FILE* out = std::fopen(fntPath.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_font: cannot write %s\n", fntPath.c_str());
        return 1;
    }
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    std::fprintf(out,
                 "info face=\"%s\" size=%d bold=%d italic=%d charset=\"\" unicode=1 stretchH=100 "
                 "smooth=1 aa=1 padding=0,0,0,0 spacing=%d,%d\n",
                 face->family_name, pixelSize, bold ? 1 : 0, italic ? 1 : 0, kSpacing, kSpacing);
    std::fprintf(out, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                 lineHeight, base, kPageWidth, pageHeight);
    std::fprintf(out, "page id=0 file=\"%s\"\n", pngName.c_str());
    // Blank glyphs are counted and listed as well, because the space still needs its xadvance.
    std::fprintf(out, "chars count=%zu\n", glyphs.size());
    for (const Glyph& g : glyphs) {
        std::fprintf(out,
                     "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d "
                     "page=0 chnl=15\n",
                     g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
    }
    std::fprintf(out, "kernings count=%zu\n", kernings.size());
    for (const Kerning& k : kernings) {
        std::fprintf(out, "kerning first=%d second=%d amount=%d\n", k.first, k.second, k.amount);
    }
    // Buffered text may reach the disk only at the close, so a write error can first show here.
    const bool written = std::fclose(out) == 0;

    // The face is released only now because the info line reads its name and style, and before the
    // library, which would discard any face still open.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!written) {
        std::fprintf(stderr, "make_font: cannot finish %s\n", fntPath.c_str());
        return 1;
    }
    std::printf("make_font: wrote %s (%zu glyphs, %zu kerning pairs) and %s (%d x %d)\n",
                fntPath.c_str(), glyphs.size(), kernings.size(), pngPath.c_str(), kPageWidth,
                pageHeight);
    return 0;
}
