// piecesheet: writes a PNG of every piece of an n x n cut of a picture, each piece at its place
// in the picture but spread apart by a gap, over a checkerboard, so the outlines, knobs, blanks
// and rims can be looked at. Runs headless (offscreen GL).
//
// Usage: piecesheet PICTURE N OUT.png [--seed S] [--gap PIXELS] [--mask NAME] [--content DIR]
//                   [--nearest]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "render/Edge.h"
#include "render/ItemTextureManager.h"

using namespace engine;

namespace {

// Cuts a picture into an n x n grid of pieces and draws them, spread apart, onto one offscreen
// sheet that is saved as an image. main has parse fill an Options, starts the headless engine and
// hands over to run, which needs that engine for its textures and renderer. run loads picture and
// mask, seeds the random generator, has makeCut choose the side of each cell, renders one texture
// per piece and composes them over the checkerboard. The exit status is 2 for bad arguments, 1
// when a later step fails and 0 on success.
constexpr int kCheckerSquare = 16;

// The initial values stand for whatever the command line leaves out. The 0 in gridSize is no
// usable size: parse succeeds only once it is at least 1, and run divides by it.
struct Options {
    std::string picture;
    int gridSize = 0;
    std::string output;
    unsigned seed = 1;
    int gap = -1;  // default: a tenth of a cell, at least 8 pixels
    std::string mask = "alpha.png";
    std::string content = JIGSAW_CONTENT_DIR;
    bool nearest = false;
};

int usage() {
    std::fprintf(stderr,
                 "usage: piecesheet PICTURE N OUT.png [--seed S] [--gap PIXELS] [--mask NAME]\n"
                 "                  [--content DIR] [--nearest]\n"
                 "  PICTURE  a content name or an absolute path; N  the grid size (1 or more)\n"
                 "  --nearest  sample the picture nearest-neighbour, as the board may\n");
    return 2;
}

// Switches and positional arguments may come in any order; the three positional ones are collected
// first and assigned at the end. On false, options may be partly filled, so the caller must not
// use it.
bool parse(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the value and moves i past it, so the loop does not look
        // at it again. The value is not checked for a leading dash: "--gap -1" reads -1 instead of
        // failing as an unknown switch.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--seed") {
            if (!value(text))
                return false;
            options.seed = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
        } else if (arg == "--gap") {
            if (!value(text))
                return false;
            options.gap = std::atoi(text.c_str());
        } else if (arg == "--mask") {
            if (!value(options.mask))
                return false;
        } else if (arg == "--content") {
            if (!value(options.content))
                return false;
        } else if (arg == "--nearest") {
            options.nearest = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Catches negative sizes too: an N of "-3" ends here and never reaches atoi.
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3)
        return false;
    options.picture = positional[0];
    options.gridSize = std::atoi(positional[1].c_str());
    options.output = positional[2];
    // atoi gives 0 for text that is no number, so "abc" as N is refused here as well.
    return options.gridSize >= 1;
}

bool bootOffscreen() {
    return startHeadless("piecesheet", kDesignSize);
}

// A grey checkerboard of `width` x `height` pixels.
Texture* makeCheckerboard(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Square column plus square row, odd is dark: pixel (16, 0) gives 1 + 0 and is dark,
            // pixel (16, 16) gives 1 + 1 and is light.
            const bool dark = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 1;
            const uint8_t grey = dark ? 96 : 160;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    }
    return Texture::createWithRGBA(rgba.data(), width, height);
}

// Random bottom and right sides, partners on top and left, flat sides on the border.
struct Cut {
    std::vector<Edge> top, bottom, left, right;
};

Cut makeCut(int n, Texture* mask) {
    Cut cut;
    const size_t count = static_cast<size_t>(n) * n;
    cut.top.resize(count);
    cut.bottom.resize(count);
    cut.left.resize(count);
    cut.right.resize(count);
    // Going row by row and left to right matters: a cell is cut against the bottom of the cell
    // above and the right of the cell before it, so both must already be stored. In the first row
    // or column there is no such neighbour and a default Edge is passed.
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int i = gridIndex(row, column, n);
            const Edge above = row > 0 ? cut.bottom[gridIndex(row - 1, column, n)] : Edge{};
            const Edge before = column > 0 ? cut.right[gridIndex(row, column - 1, n)] : Edge{};
            const PieceSides sides =
                cutPieceSides(row, column, n, above, before, mask, [] { return randomInt(0, 1); });
            cut.top[i] = sides.top;
            cut.bottom[i] = sides.bottom;
            cut.left[i] = sides.left;
            cut.right[i] = sides.right;
        }
    }
    return cut;
}

int run(const Options& options) {
    // Must precede the two loads below, which may name content files.
    Files::getInstance()->setContentRoot(options.content);
    TextureCache* cache = Controller::getInstance()->getTextureCache();
    Texture* picture = cache->getOrLoad(options.picture);
    Texture* mask = cache->getOrLoad(options.mask);
    if (!picture || !mask) {
        std::fprintf(stderr, "piecesheet: cannot load %s\n", picture ? "the mask" : "the picture");
        return 1;
    }
    // Changes the cached texture itself, so it has to happen before the pieces are rendered from
    // it.
    if (options.nearest)
        picture->setNearestFiltering();
    // Has to come before makeCut, whose sides draw on randomInt.
    setRandomSeed(options.seed);

    const int n = options.gridSize;
    const int W = picture->getPixelWidth();
    const int H = picture->getPixelHeight();
    const float cellWidth = static_cast<float>(W) / n;
    const float cellHeight = static_cast<float>(H) / n;
    // A gap of 0 is kept as given; a negative one selects the default. For an 800 x 600 picture
    // with n = 4 the cells are 200 x 150, so the gap is 150 / 10 = 15.
    const int gap = options.gap >= 0
                        ? options.gap
                        : std::max(8, static_cast<int>(std::min(cellWidth, cellHeight) / 10));
    // n pieces have n + 1 gaps, counting both margins: 800 + 5 * 15 = 875 wide in the example
    // above.
    const int sheetWidth = W + (n + 1) * gap;
    const int sheetHeight = H + (n + 1) * gap;

    RenderTexture* sheet = RenderTexture::create(sheetWidth, sheetHeight);
    Texture* checkerboard = makeCheckerboard(sheetWidth, sheetHeight);
    if (!sheet || !checkerboard) {
        std::fprintf(stderr, "piecesheet: cannot make a %d x %d sheet\n", sheetWidth, sheetHeight);
        return 1;
    }
    const Cut cut = makeCut(n, mask);
    Renderer* renderer = Controller::getInstance()->getRenderer();
    std::vector<RenderTexture*> pieces;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const int i = gridIndex(row, column, n);
            RenderTexture* piece = ItemTextureManager::getInstance()->getTextrue(
                column, row, n, picture, cut.top[i], cut.bottom[i], cut.left[i], cut.right[i]);
            if (!piece) {
                std::fprintf(stderr, "piecesheet: piece %d could not be rendered\n", i);
                return 1;
            }
            // The piece's cell centre, spread by one gap per row and column; y up on the sheet.
            piece->setPosition((column + 0.5f) * cellWidth + (column + 1) * gap,
                               sheetHeight - ((row + 0.5f) * cellHeight + (row + 1) * gap));
            pieces.push_back(piece);
        }
    }
    Sprite* background = Sprite::createWithTexture(checkerboard);
    // Anchored at its lower left corner, the sheet-sized background covers the sheet from the
    // origin.
    background->setAnchorPoint(Vec2(0, 0));
    // Drawing order is stacking order, so the background goes first. The pieces were all rendered
    // in the loop above, which keeps their rendering out of the span between beginWithClear and
    // end.
    sheet->beginWithClear(0, 0, 0, 0);
    background->visit(renderer, Mat4::identity());
    for (RenderTexture* piece : pieces) piece->visit(renderer, Mat4::identity());
    sheet->end();
    if (!sheet->saveToFile(options.output))
        return 1;
    std::printf("piecesheet: %d x %d pieces of %s (%d x %d) -> %s (%d x %d)\n", n, n,
                options.picture.c_str(), W, H, options.output.c_str(), sheetWidth, sheetHeight);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (!bootOffscreen()) {
        std::fprintf(stderr,
                     "piecesheet: cannot open an offscreen GL window "
                     "(try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    const int status = run(options);
    // run deletes none of the objects it creates; the pool is emptied while the engine is still
    // up, hence before shutdown.
    AutoreleasePool::getInstance()->clear();
    Controller::getInstance()->shutdown();
    return status;
}
