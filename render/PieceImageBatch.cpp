#include "render/PieceImageBatch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "render/AlphaItemRender.h"
#include "render/ItemRender.h"
#include "render/PieceShapeProgram.h"
#include "render/StrokeRender.h"
#include "render/TriangleBatch.h"

using namespace engine;

namespace {

// The shared shape page, at least `width` x `height` pixels: the cached one when it is large
// enough, else a larger one that replaces it. Null when GL refuses the size.
Texture* shapePage(int width, int height) {
    TextureCache* cache = nodeServices().textureCache;
    Texture* page = cache->findTexture(PieceImageBatch::kShapePageKey);
    if (page && page->getPixelWidth() >= width && page->getPixelHeight() >= height)
        return page;
    if (page) {
        // Grown to cover both, unless that would pass the limit: then only what is asked.
        const int grownWidth = std::max(width, page->getPixelWidth());
        const int grownHeight = std::max(height, page->getPixelHeight());
        if (static_cast<long>(grownWidth) * grownHeight <= PieceImageBatch::kShapePageMaxPixels) {
            width = grownWidth;
            height = grownHeight;
        }
    }
    page = Texture::createEmpty(width, height);
    if (!page)
        return nullptr;
    // The rim copies read it texel for texel.
    page->setNearestFiltering();
    cache->addTexture(PieceImageBatch::kShapePageKey, page);
    return page;
}

// Says once per mask texture that it cannot shape a side: every piece it cuts stays a plain
// square with straight edges.
void warnOfOpaqueMask(const Texture* mask) {
    static std::set<const Texture*> warned;
    if (!warned.insert(mask).second)
        return;
    const std::string file = nodeServices().textureCache->findKeyOf(mask);
    ENGINE_LOG_WARN("pieces",
                    "mask \"%s\" has no transparent pixels; pieces will have straight edges",
                    file.empty() ? "(made in memory)" : file.c_str());
}

// ---- where a mask can keep anything ----------------------------------------------------------

// For each half of a mask picture (split by its main diagonal), the box of texture coordinates
// (u right, v down) where the mask keeps anything, for both ways of keeping. Beyond a cut side
// only the outer half of its mask can keep the mesh, so these boxes bound the tabs: a piece image
// holds nothing outside its cell and the boxes of its sides' outer halves.
}  // namespace

struct PieceImageBatch::MaskFootprint {
    static constexpr int kLowerLeft = 0;  // v > u
    static constexpr int kUpperRight = 1;
    static constexpr int kKeepsOpaque = 0;
    static constexpr int kKeepsTransparent = 1;

    bool known = false;
    // Whether any texel is less than half opaque: a mask without one shapes no side at all.
    bool anyTransparent = false;
    // For each half and way of keeping, whether it keeps anything and the box where it does.
    bool keepsAny[2][2] = {};
    Rect keptBox[2][2];
    // The same texels bounded along the diagonals: x is u - v and y is u + v. A side's mask lies
    // turned an eighth in the image, so these bound a round tab there half as loosely as the box.
    Rect keptDiagonalBox[2][2];
    // Whether a half can change what the page holds more than `sampleReach` (in |u - v|) away
    // from the diagonal, for each way of keeping: whether a texel that smoothed samples there may
    // reach is other than fully opaque (keeping) or fully transparent (erasing). A half that
    // cannot is drawn as the strip along the diagonal only.
    bool changesOffDiagonal[2][2] = {};
    float sampleReach = 0.0f;
    // How far from the diagonal (in |u - v|) the texels left out of the boxes lie: the diagonal
    // is the side line, where every mask changes from keeping to not keeping.
    float sideLineReach = 0.0f;
};

// Reads the mask back and finds its footprint. Unknown (the batch then bounds pieces by their mesh)
// when it cannot be read.
PieceImageBatch::MaskFootprint PieceImageBatch::findMaskFootprint(Texture* mask) {
    MaskFootprint footprint;
    const std::vector<uint8_t> pixels = readTexturePixels(mask);
    const int w = mask->getPixelWidth();
    const int h = mask->getPixelHeight();
    if (pixels.empty() || w <= 0 || h <= 0)
        return footprint;
    // A texel and a half each side of the diagonal, and one more for linear sampling.
    const float nearDiagonal = 1.5f / static_cast<float>(std::min(w, h));
    footprint.sideLineReach = nearDiagonal + 1.0f / static_cast<float>(std::min(w, h));
    int low[2][2][2], high[2][2][2];  // [half][mode][x or y]
    // The texel centres' u - v and u + v, for keptDiagonalBox.
    float lowDiagonal[2][2][2], highDiagonal[2][2][2];  // [half][mode][u - v or u + v]
    for (int half = 0; half < 2; ++half) {
        for (int mode = 0; mode < 2; ++mode) {
            low[half][mode][0] = low[half][mode][1] = std::numeric_limits<int>::max();
            high[half][mode][0] = high[half][mode][1] = -1;
            for (int k = 0; k < 2; ++k) {
                lowDiagonal[half][mode][k] = std::numeric_limits<float>::max();
                highDiagonal[half][mode][k] = -std::numeric_limits<float>::max();
            }
        }
    }
    // A smoothed sample blends texels up to one away in each direction, which moves |u - v| by
    // at most half the strip.
    footprint.sampleReach = 2.0f / static_cast<float>(w) + 2.0f / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t alpha = pixels[(static_cast<size_t>(y) * w + x) * 4 + 3];
            footprint.anyTransparent = footprint.anyTransparent || alpha < 128;
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            for (int half : {MaskFootprint::kLowerLeft, MaskFootprint::kUpperRight}) {
                if ((half == MaskFootprint::kLowerLeft ? v - u : u - v) >
                    footprint.sampleReach / 2) {
                    footprint.changesOffDiagonal[half][MaskFootprint::kKeepsOpaque] |= alpha != 255;
                    footprint.changesOffDiagonal[half][MaskFootprint::kKeepsTransparent] |=
                        alpha != 0;
                }
            }
            // Texels on the diagonal belong to the side line, not to a tab.
            if (std::abs(u - v) < nearDiagonal)
                continue;
            const int half = v > u ? MaskFootprint::kLowerLeft : MaskFootprint::kUpperRight;
            for (int mode : {MaskFootprint::kKeepsOpaque, MaskFootprint::kKeepsTransparent}) {
                if (mode == MaskFootprint::kKeepsOpaque ? alpha == 0 : alpha == 255)
                    continue;
                low[half][mode][0] = std::min(low[half][mode][0], x);
                low[half][mode][1] = std::min(low[half][mode][1], y);
                high[half][mode][0] = std::max(high[half][mode][0], x);
                high[half][mode][1] = std::max(high[half][mode][1], y);
                for (int k = 0; k < 2; ++k) {
                    const float along = k == 0 ? u - v : u + v;
                    lowDiagonal[half][mode][k] = std::min(lowDiagonal[half][mode][k], along);
                    highDiagonal[half][mode][k] = std::max(highDiagonal[half][mode][k], along);
                }
            }
        }
    }
    for (int half = 0; half < 2; ++half) {
        for (int mode = 0; mode < 2; ++mode) {
            if (high[half][mode][0] < 0)
                continue;
            // One texel more on every side, for the smoothing of a linearly sampled mask.
            const float u0 = std::max(0.0f, (low[half][mode][0] - 1.0f) / w);
            const float v0 = std::max(0.0f, (low[half][mode][1] - 1.0f) / h);
            const float u1 = std::min(1.0f, (high[half][mode][0] + 2.0f) / w);
            const float v1 = std::min(1.0f, (high[half][mode][1] + 2.0f) / h);
            footprint.keepsAny[half][mode] = true;
            footprint.keptBox[half][mode] = Rect(u0, v0, u1 - u0, v1 - v0);
            // From a texel's centre, half a texel to its edge and one more for the smoothing,
            // along u and along v.
            const float reach = 1.5f / static_cast<float>(w) + 1.5f / static_cast<float>(h);
            const float s0 = lowDiagonal[half][mode][0] - reach;
            const float t0 = lowDiagonal[half][mode][1] - reach;
            footprint.keptDiagonalBox[half][mode] =
                Rect(s0, t0, highDiagonal[half][mode][0] + reach - s0,
                     highDiagonal[half][mode][1] + reach - t0);
        }
    }
    footprint.known = true;
    return footprint;
}

// The footprint of `mask`, found once for the pixels of a texture made from pixels (every board
// cuts with the same few masks) and every time for one that is drawn into.
PieceImageBatch::MaskFootprint PieceImageBatch::keptMaskFootprint(Texture* mask) {
    // Masks are few; should many come and go, the oldest are forgotten.
    constexpr size_t kKeptFootprints = 16;
    static std::map<uint64_t, MaskFootprint> kept;
    const uint64_t id = mask->getPixelsId();
    if (id == 0)
        return findMaskFootprint(mask);
    const auto found = kept.find(id);
    if (found != kept.end())
        return found->second;
    const MaskFootprint footprint = findMaskFootprint(mask);
    if (footprint.known) {
        if (kept.size() >= kKeptFootprints)
            kept.erase(kept.begin());
        kept.emplace(id, footprint);
    }
    return footprint;
}

namespace {

// Where the texture coordinate (u, v) of a mask node's picture lies in the node's own frame: its
// corners go onto the diamond's top, right, bottom and left, mirrored across the diagonal when
// `mirrored`.
Vec2 maskPoint(float u, float v, Size cell, bool mirrored) {
    if (mirrored)
        std::swap(u, v);
    return Vec2((u - v) * cell.width / 2, (1.0f - u - v) * cell.height / 2);
}

// The transparent border around a band's shapes on the shape page, in pixels, as wide as the
// gutters between them: the rim reads the page up to its width beyond an image, and must find
// nothing there.
constexpr int kShapeMargin = RenderTextureAtlas::kGutter;
static_assert(kShapeMargin >= StrokeRender::kRimWidth, "the rim would read a neighbour's shape");

constexpr RgbaColor kTransparent{0, 0, 0, 0};

// The most vertices one image's one-pass rim takes: five rectangles, each clipped to the image
// (at most eight corners), or one outline of at most eight corners grown and clipped.
constexpr size_t kMaxRimVerticesPerImage = 64;

// How far the rectangles a rim is drawn over reach beyond what the image can hold, in pixels:
// more than any rounding of the rasteriser (a 256th of a pixel), so that no pixel the shape
// covers is left out. The footprints already reach a mask texel beyond what the masks keep;
// every pixel more around 900 small pieces is a tenth more to shade at 30 x 30.
constexpr float kCoverMargin = 0.25f;

// ---- drawing targets --------------------------------------------------------------------------

// A target drawing into the rectangle (0, 0, width, height) of `framebuffer`, pixel for pixel.
Renderer::Target pixelTarget(unsigned framebuffer, int width, int height, bool clear) {
    Renderer::Target target;
    target.framebuffer = framebuffer;
    target.pixelWidth = width;
    target.pixelHeight = height;
    target.projection = Mat4::ortho(0, static_cast<float>(width), 0, static_cast<float>(height));
    target.clear = clear;
    target.clearColor = FloatColor{0, 0, 0, 0};
    return target;
}

static_assert(ItemRender::kMaxVertices <= kMaxFanCorners, "a fan for the largest mesh");

// A convex polygon of at most kMaxFanCorners corners, kept on the stack: a board clips four of
// them per piece.
struct SmallPolygon {
    Vec2 corners[kMaxFanCorners];
    int count = 0;
    void add(Vec2 p) {
        if (count < kMaxFanCorners)
            corners[count++] = p;
    }
};

// The part of the convex `polygon` inside `r` (a quadrilateral clipped by a rectangle keeps at
// most eight corners).
SmallPolygon clipToRect(const SmallPolygon& polygon, const Rect& r) {
    struct Bound {
        bool alongX;  // bounds x, else y
        float limit;
        bool keepAbove;
    };
    const Bound bounds[4] = {{true, r.getMinX(), true},
                             {true, r.getMaxX(), false},
                             {false, r.getMinY(), true},
                             {false, r.getMaxY(), false}};
    SmallPolygon result = polygon;
    for (const Bound& bound : bounds) {
        const SmallPolygon input = result;
        result.count = 0;
        // How far inside the bound a point lies (negative outside).
        auto inside = [&bound](Vec2 p) {
            const float value = bound.alongX ? p.x : p.y;
            return bound.keepAbove ? value - bound.limit : bound.limit - value;
        };
        for (int i = 0; i < input.count; ++i) {
            const Vec2 a = input.corners[i];
            const Vec2 b = input.corners[(i + 1) % input.count];
            const float da = inside(a), db = inside(b);
            if (da >= 0)
                result.add(a);
            if ((da >= 0) != (db >= 0))
                result.add(a + (b - a) * (da / (da - db)));
        }
    }
    return result;
}

// Whether batches draw their meshes with the shape program (PieceImageBatch::
// setShapeProgramEnabled).
bool shapeProgramEnabled = true;

}  // namespace

void PieceImageBatch::setShapeProgramEnabled(bool enabled) {
    shapeProgramEnabled = enabled;
}

PieceImageBatch::PieceImageBatch(Texture* pictureIn, int gridSizeIn, RenderTextureAtlas* atlasIn)
    : picture(pictureIn), gridSize(gridSizeIn) {
    if (!pictureIn || gridSizeIn <= 0) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece without a picture or with grid size %d",
                        gridSizeIn);
        return;
    }
    const Size pictureSize = pictureIn->getContentSize();
    cellWidth = pictureSize.width / static_cast<float>(gridSize);
    cellHeight = pictureSize.height / static_cast<float>(gridSize);
    imageWidth = static_cast<int>(cellWidth + cellWidth);
    imageHeight = static_cast<int>(cellHeight + cellHeight);
    if (imageWidth <= 0 || imageHeight <= 0) {
        ENGINE_LOG_WARN("pieces", "a %g x %g picture is too small for a %d x %d cut",
                        pictureSize.width, pictureSize.height, gridSize, gridSize);
        return;
    }
    if (atlasIn && atlasIn->getSlotWidth() == imageWidth &&
        atlasIn->getSlotHeight() == imageHeight) {
        atlas = atlasIn;
    }
    usable = true;
}

PieceImageBatch::~PieceImageBatch() {
    if (!pending.empty())
        render();
}

RenderTexture* PieceImageBatch::makeImage(bool clearPageInPass) {
    const int pagesBefore = atlas ? atlas->getPageCount() : 0;
    RenderTexture* image = atlas ? atlas->createRenderTexture(!clearPageInPass) : nullptr;
    if (image && clearPageInPass && atlas->getPageCount() != pagesBefore)
        pagesToClear.emplace(image->getTexture(), image->getFramebuffer());
    if (!image)
        image = RenderTexture::create(imageWidth, imageHeight);
    if (!image) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece image of %d x %d pixels", imageWidth,
                        imageHeight);
    }
    return image;
}

RenderTexture* PieceImageBatch::add(int column, int row, Edge top, Edge bottom, Edge left,
                                    Edge right) {
    if (!usable)
        return nullptr;
    RenderTexture* image = makeImage();
    if (!image)
        return nullptr;
    pending.push_back(Piece{column, row, top, bottom, left, right, image, kMadeAtAdd});
    return image;
}

size_t PieceImageBatch::addImageMadeInRender(int column, int row, Edge top, Edge bottom, Edge left,
                                             Edge right) {
    const size_t number = imagesMadeInRender.size();
    imagesMadeInRender.emplace_back();
    if (usable)
        pending.push_back(Piece{column, row, top, bottom, left, right, nullptr, number});
    return number;
}

RenderTexture* PieceImageBatch::getImageMadeInRender(size_t number) const {
    return number < imagesMadeInRender.size() ? imagesMadeInRender[number].get() : nullptr;
}

void PieceImageBatch::render() {
    if (pending.empty())
        return;
    // The shape page is a grid of slots a margin apart, as square as the pieces make it and at
    // most kShapePageMaxPixels; the pieces go through it in bands of as many as it holds (all
    // of them, for pictures up to 1024 x 1024).
    const int slotWidth = imageWidth + kShapeMargin;
    const int slotHeight = imageHeight + kShapeMargin;
    const int maxSide = std::min(Texture::getMaxSize(), RenderTextureAtlas::kMaxPageSide);
    const int sideRoom = std::max(slotWidth, maxSide - kShapeMargin);
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pending.size()))));
    columns = std::max(1, std::min(columns, sideRoom / slotWidth));
    const long pageWidth = static_cast<long>(columns) * slotWidth + kShapeMargin;
    const int rowsNeeded = static_cast<int>((pending.size() + columns - 1) / columns);
    const long rowsFitting =
        std::min<long>((kShapePageMaxPixels / pageWidth - kShapeMargin) / slotHeight,
                       std::max(slotHeight, maxSide - kShapeMargin) / slotHeight);
    const int rows = std::max(1, static_cast<int>(std::min<long>(rowsNeeded, rowsFitting)));
    const int pageHeight = rows * slotHeight + kShapeMargin;

    // Large batches read their masks back once to bound the tabs; for a few pieces that costs
    // more than it saves, and their rims cover the whole mesh.
    std::map<const Texture*, MaskFootprint> footprints;
    if (pending.size() >= kMaskFootprintMinPieces) {
        for (const Piece& piece : pending) {
            for (const Edge* edge : {&piece.top, &piece.bottom, &piece.left, &piece.right}) {
                if (edge->mask && !footprints.count(edge->mask)) {
                    const MaskFootprint& footprint =
                        footprints.emplace(edge->mask, keptMaskFootprint(edge->mask)).first->second;
                    if (footprint.known && !footprint.anyTransparent)
                        warnOfOpaqueMask(edge->mask);
                }
            }
        }
    }
    RefPtr<Texture> page = shapePage(static_cast<int>(pageWidth), pageHeight);
    const unsigned framebuffer = page ? createFramebufferFor(page.get(), false) : 0;
    if (framebuffer) {
        const size_t perBand = static_cast<size_t>(columns) * rows;
        for (size_t begin = 0; begin < pending.size(); begin += perBand) {
            renderBand(page.get(), framebuffer, &pending[begin],
                       std::min(perBand, pending.size() - begin), columns, footprints);
        }
        deleteFramebuffer(framebuffer);
    } else {
        ENGINE_LOG_WARN("pieces",
                        "cannot draw piece shapes into a %ld x %d page; %zu piece images stay "
                        "empty",
                        pageWidth, pageHeight, pending.size());
        // The images made in render are still made, so that every piece has one.
        for (Piece& piece : pending) {
            if (piece.madeInRender != kMadeAtAdd)
                imagesMadeInRender[piece.madeInRender] = makeImage();
        }
    }
    clearPagesLeft();
    pending.clear();
}

void PieceImageBatch::clearPagesLeft() {
    Renderer* renderer = nodeServices().renderer;
    for (const auto& [texture, framebuffer] : pagesToClear) {
        renderer->pushTarget(
            pixelTarget(framebuffer, texture->getPixelWidth(), texture->getPixelHeight(), true));
        renderer->popTarget();
    }
    pagesToClear.clear();
}

// ---- one band: the state its steps share ----------------------------------------------------

namespace {

// The sides of a piece in the order the band's steps take them.
enum Side { kLeft, kRight, kTop, kBottom };

// Where the mask of one side lies in a piece image. Every mask sits on the midpoint of its side,
// one cell in size; top and bottom are turned a quarter clockwise and scaled first, so the turned
// diamond is again one cell wide and high. The same for every piece of a cut.
struct MaskPlacement {
    Vec2 at;
    bool turned;
    Mat4 toImage;  // from the mask node's frame to the image's
};

// Where one rim is drawn: the mesh's outline, or rectangles over the cell and its tabs.
struct RimArea {
    std::vector<Vec2> outline;
    std::vector<Rect> rects;
};

}  // namespace

// One cut side as every piece with that side, kind and mask has it: what is drawn of its mask and
// what the image can hold beyond the side (what the outer half of the mask keeps, a box in image
// pixels).
namespace {

struct SideFootprint {
    int side;
    int kind;
    const Texture* mask;
    bool boundedByMesh;  // the mask's footprint is not known
    bool hasTab;
    Rect tab;
    float strip;  // how far the mask's diagonal reaches beyond the side
    // What is drawn of the mask, in image pixels: its diamond, or a half of it and the strip of
    // the other half along the diagonal.
    Vertex corners[AlphaItemRender::kDiamondCorners + 4];  // two more for each strip
    int cornerCount;
    uint16_t indices[AlphaItemRender::kDiamondIndexCount * 2];  // two triangles each
    int indexCount;
};

}  // namespace

// The pieces of one band on their way through the shape page, with what the steps of renderBand
// gather for its passes.
class PieceImageBatch::Band {
public:
    Band(PieceImageBatch& batchIn, Texture* pageIn, Piece* firstIn, size_t countIn, int columnsIn,
         const std::map<const Texture*, MaskFootprint>& footprintsIn);

    // Finds the programs and where the masks go; false (nothing to draw with) when it cannot.
    bool prepare();
    // Gathers every piece's mesh, its masks and where its rim is drawn.
    void gatherShapes();
    // Draws the gathered shapes into the shape page and hands them to the GPU.
    void drawShapes(unsigned pageFramebuffer);
    // Makes the images asked for with addImageMadeInRender.
    void makeImagesMadeInRender();
    // Draws every rim from the shape page into its image, a pass per texture of images.
    void drawRims();

private:
    // Where the shape of the band's piece `index` lies on the shape page.
    Vec2 shapeAt(size_t index) const;
    bool placeMasks();
    void chooseShapeProgram();
    void gatherPiece(const Piece& piece, size_t index);
    void appendMesh(const Piece& piece, size_t index, const Vertex* corners, int cornerCount,
                    const RimArea& area);
    TriangleBatch& maskGroup(const Texture* mask, BlendFunc blend);
    const SideFootprint& sideFootprint(int side, const Edge& edge);
    void keepNearDiagonal(const MaskFootprint& footprint, int keeping, SideFootprint& result) const;
    void findTab(int side, const Edge& edge, const MaskFootprint& footprint, int keeping,
                 SideFootprint& result) const;
    std::vector<Rect> rimRects(const Rect (&tabs)[4], const bool (&hasTab)[4],
                               float sideStrip) const;
    void submitMaskGroups() const;
    void clearGutters(int pageWidth, int pageHeight) const;
    void drawRimPass(size_t begin, size_t end, const Size& pageSize, ShaderProgram* onePass);

    PieceImageBatch& batch;
    Renderer* const renderer;
    Texture* const page;
    Piece* const first;
    const size_t count;
    const int columns;
    const std::map<const Texture*, MaskFootprint>& footprints;
    const int slotWidth;
    const int slotHeight;
    // The columns and rows of slots the band fills.
    const int usedColumns;
    const int usedRows;
    const Size cell;
    const BlendFunc keep = AlphaItemRender::blendForKind(kEdgeKeepOpaque);
    const BlendFunc erase = AlphaItemRender::blendForKind(kEdgeKeepTransparent);

    ShaderProgram* builtin = nullptr;
    MaskPlacement placements[4];
    // The sides cut with the band's first mask are drawn with the meshes, by the shape program;
    // sides with another mask (or every side, without the program) by a mask pass of their own.
    const Texture* shapeMask = nullptr;
    ShaderProgram* shapeProgram = nullptr;
    ProgramInputs shapeInputs;
    // Every mesh of the band, in one pass (one batch, made by gatherShapes).
    std::vector<TriangleBatch> meshes;
    std::vector<TriangleBatch> maskGroups;
    std::vector<SideFootprint> sideFootprints;
    std::vector<RimArea> rimAreas;
};

PieceImageBatch::Band::Band(PieceImageBatch& batchIn, Texture* pageIn, Piece* firstIn,
                            size_t countIn, int columnsIn,
                            const std::map<const Texture*, MaskFootprint>& footprintsIn)
    : batch(batchIn),
      renderer(nodeServices().renderer),
      page(pageIn),
      first(firstIn),
      count(countIn),
      columns(columnsIn),
      footprints(footprintsIn),
      slotWidth(batchIn.imageWidth + kShapeMargin),
      slotHeight(batchIn.imageHeight + kShapeMargin),
      usedColumns(static_cast<int>(std::min<size_t>(countIn, columnsIn))),
      usedRows(static_cast<int>((countIn + columnsIn - 1) / columnsIn)),
      cell{batchIn.cellWidth, batchIn.cellHeight} {}

Vec2 PieceImageBatch::Band::shapeAt(size_t index) const {
    return Vec2(static_cast<float>(kShapeMargin + (index % columns) * slotWidth),
                static_cast<float>(kShapeMargin + (index / columns) * slotHeight));
}

bool PieceImageBatch::Band::prepare() {
    builtin = ShaderProgram::getBuiltin();
    if (!builtin || !placeMasks())
        return false;
    chooseShapeProgram();
    return true;
}

bool PieceImageBatch::Band::placeMasks() {
    const float w = cell.width, h = cell.height;
    placements[kLeft] = {{w / 2, h}, false, {}};
    placements[kRight] = {{w / 2 + w, h}, false, {}};
    placements[kTop] = {{w, h / 2 + h}, true, {}};
    placements[kBottom] = {{w, h / 2}, true, {}};
    AlphaItemRender* mask = AlphaItemRender::create();
    if (!mask)
        return false;
    mask->setContentSize(cell);
    for (MaskPlacement& place : placements) {
        mask->setPosition(place.at);
        mask->setRotation(place.turned ? 90.0f : 0.0f);
        if (place.turned) {
            mask->setScale(h / w, w / h);
        } else {
            mask->setScale(1.0f, 1.0f);
        }
        place.toImage = mask->getNodeToParentTransform();
    }
    return true;
}

void PieceImageBatch::Band::chooseShapeProgram() {
    for (const Piece* piece = first; piece != first + count && !shapeMask; ++piece) {
        for (const Edge* edge : {&piece->top, &piece->bottom, &piece->left, &piece->right}) {
            if (edge->mask) {
                shapeMask = edge->mask;
                break;
            }
        }
    }
    shapeProgram = shapeMask && batch.gridSize <= piece_shape::kMaxGridSize && shapeProgramEnabled
                       ? piece_shape::getProgram()
                       : nullptr;
    if (!shapeProgram) {
        shapeMask = nullptr;
        return;
    }
    shapeInputs.secondTexture = shapeMask->getName();
    piece_shape::setCut(shapeInputs, batch.picture->getContentSize(), batch.gridSize);
    const int programSide[4] = {piece_shape::kLeft, piece_shape::kRight, piece_shape::kTop,
                                piece_shape::kBottom};
    for (int side = kLeft; side <= kBottom; ++side) {
        Vertex corners[AlphaItemRender::kDiamondCorners];
        AlphaItemRender::diamondCorners(Edge{kEdgeKeepOpaque, nullptr}, cell, corners);
        // From the mask node's frame to pixels from the cell centre.
        auto fromCentre = [&](const Vertex& corner) {
            return placements[side].toImage.transformPoint(
                       Vec2(corner.position.x, corner.position.y)) -
                   Vec2(cell.width, cell.height);
        };
        // Corners 0, 1 and 3 carry the mask's (0, 0), (1, 0) and (0, 1).
        piece_shape::setSideMask(shapeInputs, programSide[side], fromCentre(corners[0]),
                                 fromCentre(corners[1]), fromCentre(corners[3]));
    }
}

// ---- shapes: each in its slot of the shape page ----------------------------------------------
// Every mesh first (they replace what is there), shaped by the masks of the sides the shape
// program takes; then the other masks, which only scale what the page holds: grouped by blend
// and mask they are a few draws, and the order of scaling does not change the product.

void PieceImageBatch::Band::gatherShapes() {
    const TriangleBatch noMeshes(batch.picture->getName(), shapeProgram ? shapeProgram : builtin,
                                 BlendFunc::replace(), shapeProgram ? &shapeInputs : nullptr);
    meshes.push_back(noMeshes);
    rimAreas.reserve(count);
    for (size_t index = 0; index < count; ++index) gatherPiece(first[index], index);
}

TriangleBatch& PieceImageBatch::Band::maskGroup(const Texture* mask, BlendFunc blend) {
    for (TriangleBatch& group : maskGroups) {
        if (group.texture == mask->getName() && group.blend == blend)
            return group;
    }
    return maskGroups.emplace_back(mask->getName(), builtin, blend);
}

// Appends the mesh of the band's piece `index` in its slot to the meshes: the fan of its
// `cornerCount` `corners` (ItemRender::meshCorners), or with the shape program its quarters, of
// which only what lies in `area` when that is rectangles.
void PieceImageBatch::Band::appendMesh(const Piece& piece, size_t index, const Vertex* corners,
                                       int cornerCount, const RimArea& area) {
    const Vec2 at = shapeAt(index) + Vec2(cell.width, cell.height);
    TriangleBatch& shapes = meshes.front();
    if (!shapeProgram) {
        shapes.append(corners, cornerCount, kFanIndices, (cornerCount - 2) * 3, at);
        return;
    }
    // The mesh in quarters, one per side, each with what the program does on its side: nothing on
    // a side of another mask. A quarter runs from the cell centre over the side's two cell
    // corners, and out to the side's point of the mesh unless the side lies on the border.
    const float hw = cell.width / 2, hh = cell.height / 2;
    struct Quarter {
        int side;
        const Edge& edge;
        bool onBorder;
        Vec2 from, outer, to;
    };
    const Quarter quarters[4] = {
        {piece_shape::kTop,
         piece.top,
         isTopBorder(piece.row),
         {-hw, hh},
         {0, cell.height},
         {hw, hh}},
        {piece_shape::kRight,
         piece.right,
         isRightBorder(piece.column, batch.gridSize),
         {hw, hh},
         {cell.width, 0},
         {hw, -hh}},
        {piece_shape::kBottom,
         piece.bottom,
         isBottomBorder(piece.row, batch.gridSize),
         {hw, -hh},
         {0, -cell.height},
         {-hw, -hh}},
        {piece_shape::kLeft,
         piece.left,
         isLeftBorder(piece.column),
         {-hw, -hh},
         {-cell.width, 0},
         {-hw, hh}},
    };
    const Size pictureSize = batch.picture->getContentSize();
    // The page holds the shape only where the image can hold anything: over the rim's
    // rectangles, which bound the shape with a margin for the rasteriser's rounding. What the rim
    // reads beyond them is the page's clear.
    const std::vector<Rect>& read = area.rects;
    // Every quarter is also kept within the image: a mesh reaches up to a pixel beyond it on the
    // right and at the top (the image is twice the cell cut toward zero), and the rim must find
    // the gutters as the page's clear left them.
    const float imageX0 = -cell.width, imageY0 = -cell.height;
    const float imageX1 = imageX0 + static_cast<float>(batch.imageWidth);
    const float imageY1 = imageY0 + static_cast<float>(batch.imageHeight);
    for (const Quarter& quarter : quarters) {
        const uint8_t code =
            quarter.edge.mask == shapeMask ? piece_shape::sideCode(quarter.edge) : uint8_t{0};
        const RgbaColor colour =
            piece_shape::quarterColour(piece.column, piece.row, quarter.side, code);
        SmallPolygon outline;
        outline.add(Vec2(0, 0));
        outline.add(quarter.from);
        if (!quarter.onBorder)
            outline.add(quarter.outer);
        outline.add(quarter.to);
        auto appendPolygon = [&](const SmallPolygon& polygon) {
            if (polygon.count < 3)
                return;
            Vertex points[kMaxFanCorners];
            for (int k = 0; k < polygon.count; ++k) {
                points[k] =
                    ItemRender::meshCorner(piece.column, piece.row, batch.gridSize, pictureSize,
                                           polygon.corners[k].x, polygon.corners[k].y);
                points[k].color = colour;
            }
            shapes.append(points, polygon.count, kFanIndices, (polygon.count - 2) * 3, at);
        };
        if (read.empty()) {
            appendPolygon(
                clipToRect(outline, Rect(imageX0, imageY0, imageX1 - imageX0, imageY1 - imageY0)));
            continue;
        }
        // The quarter kept to one rectangle: the box of what the rim's rectangles (moved to the
        // cell centre's frame) have in the quarter's own box. More rectangles would leave out
        // more pixels, but their extra corners cost more than the pixels do.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int k = 0; k < outline.count; ++k) {
            const Vec2& p = outline.corners[k];
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        float keptX0 = 1e30f, keptY0 = 1e30f, keptX1 = -1e30f, keptY1 = -1e30f;
        for (const Rect& r : read) {
            const float rx0 = std::max(x0, r.getMinX() - cell.width);
            const float rx1 = std::min(x1, r.getMaxX() - cell.width);
            const float ry0 = std::max(y0, r.getMinY() - cell.height);
            const float ry1 = std::min(y1, r.getMaxY() - cell.height);
            if (rx0 >= rx1 || ry0 >= ry1)
                continue;
            keptX0 = std::min(keptX0, rx0), keptY0 = std::min(keptY0, ry0);
            keptX1 = std::max(keptX1, rx1), keptY1 = std::max(keptY1, ry1);
        }
        keptX0 = std::max(keptX0, imageX0), keptY0 = std::max(keptY0, imageY0);
        keptX1 = std::min(keptX1, imageX1), keptY1 = std::min(keptY1, imageY1);
        if (keptX0 < keptX1 && keptY0 < keptY1) {
            appendPolygon(
                clipToRect(outline, Rect(keptX0, keptY0, keptX1 - keptX0, keptY1 - keptY0)));
        }
    }
}

void PieceImageBatch::Band::gatherPiece(const Piece& piece, size_t index) {
    const Vec2 slot = shapeAt(index);
    Vertex corners[ItemRender::kMaxVertices];
    const int cornerCount = ItemRender::meshCorners(piece.column, piece.row, batch.gridSize,
                                                    batch.picture->getContentSize(), corners);
    // What the image can hold: its cell, and beyond every cut side what the outer half of its
    // mask keeps; the whole mesh when a mask's footprint is not known.
    Rect tabs[4];
    bool hasTab[4] = {};
    float sideStrip = 0.0f;
    bool boundedByMesh = false;
    const std::pair<const Edge&, bool> sides[4] = {
        {piece.left, isLeftBorder(piece.column)},
        {piece.right, isRightBorder(piece.column, batch.gridSize)},
        {piece.top, isTopBorder(piece.row)},
        {piece.bottom, isBottomBorder(piece.row, batch.gridSize)}};
    for (int side = kLeft; side <= kBottom; ++side) {
        const auto& [edge, onBorder] = sides[side];
        if (!edge.mask) {
            // A side without a mask draws nothing; the mesh beyond it stays whole.
            boundedByMesh = boundedByMesh || !onBorder;
            continue;
        }
        const SideFootprint& footprint = sideFootprint(side, edge);
        if (edge.mask != shapeMask) {
            maskGroup(edge.mask, AlphaItemRender::blendForKind(edge.kind))
                .append(footprint.corners, footprint.cornerCount, footprint.indices,
                        footprint.indexCount, slot);
        }
        boundedByMesh = boundedByMesh || footprint.boundedByMesh;
        sideStrip = std::max(sideStrip, footprint.strip);
        tabs[side] = footprint.tab;
        hasTab[side] = footprint.hasTab;
    }
    RimArea area;
    if (boundedByMesh) {
        for (int k = 0; k < cornerCount; ++k) {
            const Vec3& corner = corners[k].position;
            area.outline.emplace_back(corner.x + cell.width, corner.y + cell.height);
        }
    } else {
        area.rects = rimRects(tabs, hasTab, sideStrip);
    }
    appendMesh(piece, index, corners, cornerCount, area);
    rimAreas.push_back(std::move(area));
}

const SideFootprint& PieceImageBatch::Band::sideFootprint(int side, const Edge& edge) {
    for (const SideFootprint& known : sideFootprints) {
        if (known.side == side && known.kind == edge.kind && known.mask == edge.mask)
            return known;
    }
    SideFootprint result{side, edge.kind, edge.mask, false, false, Rect(), 0.0f, {}, 0, {}, 0};
    AlphaItemRender::diamondCorners(edge, cell, result.corners);
    for (int k = 0; k < AlphaItemRender::kDiamondCorners; ++k) {
        const Vec2 p = placements[side].toImage.transformPoint(
            Vec2(result.corners[k].position.x, result.corners[k].position.y));
        result.corners[k].position = Vec3{p.x, p.y, 0.0f};
    }
    result.cornerCount = AlphaItemRender::kDiamondCorners;
    std::copy(AlphaItemRender::kDiamondIndices,
              AlphaItemRender::kDiamondIndices + AlphaItemRender::kDiamondIndexCount,
              result.indices);
    result.indexCount = AlphaItemRender::kDiamondIndexCount;
    const BlendFunc blend = AlphaItemRender::blendForKind(edge.kind);
    const auto found = footprints.find(edge.mask);
    if (found == footprints.end() || !found->second.known || !(blend == keep || blend == erase)) {
        result.boundedByMesh = true;
        return sideFootprints.emplace_back(result);
    }
    const MaskFootprint& footprint = found->second;
    const int keeping =
        blend == keep ? MaskFootprint::kKeepsOpaque : MaskFootprint::kKeepsTransparent;
    keepNearDiagonal(footprint, keeping, result);
    // Measured generously: along the cell's larger side, both ways.
    result.strip = footprint.sideLineReach * std::max(cell.width, cell.height);
    findTab(side, edge, footprint, keeping, result);
    return sideFootprints.emplace_back(result);
}

// Draws of the mask's diamond only the halves that change the page away from the diagonal, and
// of the others the strip along the diagonal: only there do they multiply by less than one.
void PieceImageBatch::Band::keepNearDiagonal(const MaskFootprint& footprint, int keeping,
                                             SideFootprint& result) const {
    Vertex* corners = result.corners;
    // Corner 0 has (u, v) = (0, 0) and corner 2 (1, 1): the diagonal; the first triangle
    // (0, 1, 2) lies over the half of corner 1, the second (0, 2, 3) over the other.
    const Vec3 origin = corners[0].position;
    const bool firstIsUpperRight = corners[1].texCoord.u > corners[1].texCoord.v;
    const Vec3 alongU = (firstIsUpperRight ? corners[1] : corners[3]).position;
    const Vec3 alongV = (firstIsUpperRight ? corners[3] : corners[1]).position;
    auto corner = [&](float u, float v) {
        Vertex made = corners[0];
        made.position =
            Vec3{origin.x + u * (alongU.x - origin.x) + v * (alongV.x - origin.x),
                 origin.y + u * (alongU.y - origin.y) + v * (alongV.y - origin.y), 0.0f};
        made.texCoord = TexCoord{u, v};
        return made;
    };
    result.indexCount = 0;
    for (int triangle = 0; triangle < 2; ++triangle) {
        const bool upperRight = (triangle == 0) == firstIsUpperRight;
        const int half = upperRight ? MaskFootprint::kUpperRight : MaskFootprint::kLowerLeft;
        if (footprint.changesOffDiagonal[half][keeping]) {
            for (int k = 0; k < 3; ++k) {
                result.indices[result.indexCount++] =
                    AlphaItemRender::kDiamondIndices[triangle * 3 + k];
            }
            continue;
        }
        const float strip = footprint.sampleReach;
        const uint16_t near = static_cast<uint16_t>(result.cornerCount);
        corners[result.cornerCount++] = upperRight ? corner(strip, 0.0f) : corner(0.0f, strip);
        corners[result.cornerCount++] =
            upperRight ? corner(1.0f, 1.0f - strip) : corner(1.0f - strip, 1.0f);
        for (uint16_t index : {uint16_t{0}, near, static_cast<uint16_t>(near + 1), uint16_t{0},
                               static_cast<uint16_t>(near + 1), uint16_t{2}})
            result.indices[result.indexCount++] = index;
    }
}

// The box in image pixels of what the outer half of the side's mask keeps, if it keeps anything.
void PieceImageBatch::Band::findTab(int side, const Edge& edge, const MaskFootprint& footprint,
                                    int keeping, SideFootprint& result) const {
    const bool mirrored =
        edge.kind == kEdgeMirroredKeepTransparent || edge.kind == kEdgeMirroredKeepOpaque;
    auto onImage = [&](float u, float v) {
        return placements[side].toImage.transformPoint(maskPoint(u, v, cell, mirrored));
    };
    // The outer half is the one whose middle lies farther from the cell's centre.
    const Vec2 centre{cell.width, cell.height};
    const float lowerLeft = (onImage(0.25f, 0.75f) - centre).length();
    const float upperRight = (onImage(0.75f, 0.25f) - centre).length();
    const int outer =
        lowerLeft > upperRight ? MaskFootprint::kLowerLeft : MaskFootprint::kUpperRight;
    if (!footprint.keepsAny[outer][keeping])
        return;
    // Each bound maps to a parallelogram in the image that holds what the mask keeps there; the
    // tab's box is what the boxes of both have in common.
    const Rect& box = footprint.keptBox[outer][keeping];
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (float u : {box.getMinX(), box.getMaxX()}) {
        for (float v : {box.getMinY(), box.getMaxY()}) {
            const Vec2 p = onImage(u, v);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    const Rect& diagonal = footprint.keptDiagonalBox[outer][keeping];
    float dx0 = 1e30f, dy0 = 1e30f, dx1 = -1e30f, dy1 = -1e30f;
    for (float difference : {diagonal.getMinX(), diagonal.getMaxX()}) {
        for (float sum : {diagonal.getMinY(), diagonal.getMaxY()}) {
            const Vec2 p = onImage((sum + difference) / 2, (sum - difference) / 2);
            dx0 = std::min(dx0, p.x), dy0 = std::min(dy0, p.y);
            dx1 = std::max(dx1, p.x), dy1 = std::max(dy1, p.y);
        }
    }
    x0 = std::max(x0, dx0), y0 = std::max(y0, dy0);
    x1 = std::min(x1, dx1), y1 = std::min(y1, dy1);
    result.tab = Rect(x0, y0, x1 - x0, y1 - y0);
    result.hasTab = true;
}

// The cell grown by the margin, and beside each side its tab's box grown by the margin, kept
// within the mesh's triangle beyond that side: rectangles that do not overlap.
std::vector<Rect> PieceImageBatch::Band::rimRects(const Rect (&tabs)[4], const bool (&hasTab)[4],
                                                  float sideStrip) const {
    const float m = kCoverMargin + sideStrip;
    const float x0 = cell.width / 2 - m, x1 = cell.width / 2 + cell.width + m;
    const float y0 = cell.height / 2 - m, y1 = cell.height / 2 + cell.height + m;
    auto span = [](float a, float b, float c, float d) {  // [max(a, c), min(b, d)]
        return std::make_pair(std::max(a, c), std::min(b, d));
    };
    std::vector<Rect> rects;
    rects.reserve(5);
    rects.push_back(Rect(x0, y0, x1 - x0, y1 - y0));
    if (hasTab[kLeft]) {
        const Rect& t = tabs[kLeft];
        const auto [low, high] = span(t.getMinY() - m, t.getMaxY() + m, y0, y1);
        const float left = std::max(0.0f, t.getMinX() - m);
        rects.push_back(Rect(left, low, x0 - left, high - low));
    }
    if (hasTab[kRight]) {
        const Rect& t = tabs[kRight];
        const auto [low, high] = span(t.getMinY() - m, t.getMaxY() + m, y0, y1);
        const float right = std::min(2 * cell.width, t.getMaxX() + m);
        rects.push_back(Rect(x1, low, right - x1, high - low));
    }
    if (hasTab[kBottom]) {
        const Rect& t = tabs[kBottom];
        const auto [low, high] = span(t.getMinX() - m, t.getMaxX() + m, x0, x1);
        const float bottomEdge = std::max(0.0f, t.getMinY() - m);
        rects.push_back(Rect(low, bottomEdge, high - low, y0 - bottomEdge));
    }
    if (hasTab[kTop]) {
        const Rect& t = tabs[kTop];
        const auto [low, high] = span(t.getMinX() - m, t.getMaxX() + m, x0, x1);
        const float topEdge = std::min(2 * cell.height, t.getMaxY() + m);
        rects.push_back(Rect(low, y1, high - low, topEdge - y1));
    }
    return rects;
}

void PieceImageBatch::Band::drawShapes(unsigned pageFramebuffer) {
    const int pageWidth = usedColumns * slotWidth + kShapeMargin;
    const int pageHeight = usedRows * slotHeight + kShapeMargin;
    renderer->pushTarget(pixelTarget(pageFramebuffer, pageWidth, pageHeight, true));
    meshes.front().submit(renderer);
    submitMaskGroups();
    // The shape program keeps every mesh within its image, and the masks only scale what the
    // page holds: only the meshes drawn without it reach into the gutters.
    if (!shapeProgram)
        clearGutters(pageWidth, pageHeight);
    // Runs the queued drawing at once: the shapes are complete before the rims read them. The
    // GPU starts on them while the images asked for in render are made (for the first of an
    // atlas page, the page: the driver clears its memory on this thread) and the rims are
    // gathered.
    renderer->popTarget();
    Renderer::flushGpuWork();
}

// Keeping before erasing before the rest, as the kinds come.
void PieceImageBatch::Band::submitMaskGroups() const {
    for (const BlendFunc blend : {keep, erase}) {
        for (const TriangleBatch& group : maskGroups) {
            if (group.blend == blend)
                group.submit(renderer);
        }
    }
    for (const TriangleBatch& group : maskGroups) {
        if (!(group.blend == keep) && !(group.blend == erase))
            group.submit(renderer);
    }
}

// A mesh drawn without the shape program reaches up to a pixel beyond its image on the right and
// at the top (the image is twice the cell cut toward zero): the gutters beyond every column and
// row of slots are cleared again, so that the rims find only their own shapes.
void PieceImageBatch::Band::clearGutters(int pageWidth, int pageHeight) const {
    TriangleBatch strips(batch.picture->getName(), builtin, BlendFunc::replace());
    auto appendStrip = [&](float x0, float y0, float x1, float y1) {
        const Vertex quad[4] = {{Vec3{x0, y0, 0}, kTransparent, TexCoord{0, 0}},
                                {Vec3{x1, y0, 0}, kTransparent, TexCoord{0, 0}},
                                {Vec3{x1, y1, 0}, kTransparent, TexCoord{0, 0}},
                                {Vec3{x0, y1, 0}, kTransparent, TexCoord{0, 0}}};
        strips.append(quad, 4, kFanIndices, 6, Vec2(0, 0));
    };
    for (int column = 0; column < usedColumns; ++column) {
        const float x = static_cast<float>(kShapeMargin + column * slotWidth + batch.imageWidth);
        appendStrip(x, 0, x + kShapeMargin, static_cast<float>(pageHeight));
    }
    for (int row = 0; row < usedRows; ++row) {
        const float y = static_cast<float>(kShapeMargin + row * slotHeight + batch.imageHeight);
        appendStrip(0, y, static_cast<float>(pageWidth), y + kShapeMargin);
    }
    strips.submit(renderer);
}

void PieceImageBatch::Band::makeImagesMadeInRender() {
    for (Piece* piece = first; piece != first + count; ++piece) {
        if (piece->madeInRender != kMadeAtAdd) {
            piece->image = batch.makeImage(true);
            batch.imagesMadeInRender[piece->madeInRender] = piece->image;
        }
    }
}

// ---- rims: from the shape page into the images, a pass per texture of images ----------------

void PieceImageBatch::Band::drawRims() {
    const Size pageSize{static_cast<float>(page->getPixelWidth()),
                        static_cast<float>(page->getPixelHeight())};
    ShaderProgram* onePass =
        StrokeRender::getOnePassProgram(page->getPixelWidth(), page->getPixelHeight());
    for (size_t runBegin = 0; runBegin < count;) {
        if (!first[runBegin].image) {
            ++runBegin;
            continue;
        }
        const Texture* target = first[runBegin].image->getTexture();
        size_t runEnd = runBegin + 1;
        while (runEnd < count && first[runEnd].image && first[runEnd].image->getTexture() == target)
            ++runEnd;
        drawRimPass(runBegin, runEnd, pageSize, onePass);
        runBegin = runEnd;
    }
}

// The rims of the band's pieces [begin, end), whose images share one texture, in one pass.
void PieceImageBatch::Band::drawRimPass(size_t begin, size_t end, const Size& pageSize,
                                        ShaderProgram* onePass) {
    const RenderTexture* lead = first[begin].image.get();
    const Texture* target = lead->getTexture();
    const Size imageSize{static_cast<float>(batch.imageWidth),
                         static_cast<float>(batch.imageHeight)};
    // A page opened for these images is cleared here, in the same pass.
    const bool clearPage = batch.pagesToClear.erase(target) > 0;
    renderer->pushTarget(pixelTarget(lead->getFramebuffer(), target->getPixelWidth(),
                                     target->getPixelHeight(), clearPage));
    TriangleBatch rims(page->getName(), onePass, BlendFunc::replace());
    for (size_t i = begin; i < end; ++i) {
        const RenderTexture* image = first[i].image.get();
        const Vec2 at(static_cast<float>(image->getOriginX()),
                      static_cast<float>(image->getOriginY()));
        const Vec2 source = shapeAt(i);
        if (onePass) {
            auto [vertices, indices] = rims.roomFor(kMaxRimVerticesPerImage);
            if (rimAreas[i].rects.empty()) {
                StrokeRender::appendOnePassOutline(rimAreas[i].outline, imageSize, at, source,
                                                   pageSize, *vertices, *indices);
            } else {
                StrokeRender::appendOnePassCover(rimAreas[i].rects, imageSize, at, source, pageSize,
                                                 *vertices, *indices);
            }
            continue;
        }
        // Without the one-pass program, a node of five copies per image.
        StrokeRender* rim = StrokeRender::create(page);
        if (!rim)
            break;
        rim->setSourceRect(Rect(source.x, source.y, imageSize.width, imageSize.height));
        if (rimAreas[i].rects.empty()) {
            rim->setOutline(std::move(rimAreas[i].outline));
        } else {
            rim->setCover(rimAreas[i].rects);
        }
        rim->setPosition(at);
        rim->visit(renderer, Mat4::identity());
    }
    rims.submit(renderer);
    renderer->popTarget();
    Renderer::flushGpuWork();
}

void PieceImageBatch::renderBand(Texture* page, unsigned pageFramebuffer, Piece* first,
                                 size_t count, int columns,
                                 const std::map<const Texture*, MaskFootprint>& footprints) {
    Band band(*this, page, first, count, columns, footprints);
    if (!band.prepare())
        return;
    band.gatherShapes();
    band.drawShapes(pageFramebuffer);
    band.makeImagesMadeInRender();
    band.drawRims();
    // The GPU draws the images while the board goes on making its pieces.
    Renderer::flushGpuWork();
}
