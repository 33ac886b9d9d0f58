#include "render/PieceImageBatch.h"

#include <algorithm>
#include <initializer_list>

#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "render/AlphaItemRender.h"
#include "render/ItemRender.h"
#include "render/StrokeRender.h"

using namespace engine;

namespace {

// The shared shape page, at least `width` x `height` pixels: the cached one when it is large
// enough, else a larger one that replaces it. Null when GL refuses the size.
Texture* shapePage(int width, int height) {
    TextureCache* cache = Controller::getInstance()->getTextureCache();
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

}  // namespace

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

RenderTexture* PieceImageBatch::add(int column, int row, Edge top, Edge bottom, Edge left,
                                    Edge right) {
    if (!usable)
        return nullptr;
    RenderTexture* image = atlas ? atlas->createRenderTexture() : nullptr;
    if (!image)
        image = RenderTexture::create(imageWidth, imageHeight);
    if (!image) {
        ENGINE_LOG_WARN("pieces", "cannot render a piece image of %d x %d pixels", imageWidth,
                        imageHeight);
        return nullptr;
    }
    pending.push_back(Piece{column, row, top, bottom, left, right, image});
    return image;
}

void PieceImageBatch::render() {
    // Images of one texture (an atlas page, or an image of its own) go together. Slots are
    // handed out row by row, so a page's images come one after another with their rows rising.
    // When the shape page can hold every page's images at once, a page is drawn whole; when it
    // cannot (pictures above about 1024 x 1024), every page is drawn a row of images at a time,
    // which keeps the shape page to one row of the widest page.
    int widest = 1, tallest = 1;
    for (const Piece& piece : pending) {
        widest = std::max(widest, piece.image->getTexture()->getPixelWidth());
        tallest = std::max(tallest, piece.image->getTexture()->getPixelHeight());
    }
    const bool wholePages = static_cast<long>(widest) * tallest <= kShapePageMaxPixels;
    const int bandLimit = wholePages ? tallest : imageHeight;
    struct Band {
        size_t begin, end;
        int bottom, height;
    };
    std::vector<Band> bands;
    int pageWidth = 0, pageHeight = 0;
    for (size_t begin = 0; begin < pending.size();) {
        Texture* texture = pending[begin].image->getTexture();
        const int bottom = pending[begin].image->getOriginY();
        int top = bottom + imageHeight;
        size_t end = begin + 1;
        while (end < pending.size() && pending[end].image->getTexture() == texture &&
               pending[end].image->getOriginY() >= bottom &&
               pending[end].image->getOriginY() + imageHeight - bottom <= bandLimit) {
            top = std::max(top, pending[end].image->getOriginY() + imageHeight);
            ++end;
        }
        bands.push_back(Band{begin, end, bottom, top - bottom});
        pageWidth = std::max(pageWidth, texture->getPixelWidth());
        pageHeight = std::max(pageHeight, top - bottom);
        begin = end;
    }
    if (!bands.empty()) {
        RefPtr<Texture> page = shapePage(pageWidth, pageHeight);
        const unsigned framebuffer = page ? createFramebufferFor(page.get(), false) : 0;
        if (framebuffer) {
            for (const Band& band : bands) {
                renderBand(page.get(), framebuffer, &pending[band.begin], band.end - band.begin,
                           band.bottom, band.height);
            }
            deleteFramebuffer(framebuffer);
        } else {
            ENGINE_LOG_WARN("pieces",
                            "cannot draw piece shapes into a %d x %d page; %zu piece "
                            "images stay empty",
                            pageWidth, pageHeight, pending.size());
        }
    }
    pending.clear();
}

void PieceImageBatch::renderBand(Texture* page, unsigned pageFramebuffer, const Piece* first,
                                 size_t count, int bottom, int height) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    Texture* target = first->image->getTexture();
    const int width = target->getPixelWidth();

    // ---- shapes: each where its image lies in its texture, moved down to the band ------------
    // Every mesh first (they replace what is there), then the masks, which only scale what the
    // page holds: grouped by blend they are a few draws, and the order of scaling does not change
    // the product.
    std::vector<ItemRender*> meshes;
    std::vector<AlphaItemRender*> keeping, erasing, others;
    std::vector<std::vector<Vec2>> outlines;
    const BlendFunc keep = AlphaItemRender::blendForKind(kEdgeKeepOpaque);
    const BlendFunc erase = AlphaItemRender::blendForKind(kEdgeKeepTransparent);
    const Size cell{cellWidth, cellHeight};
    for (const Piece* piece = first; piece != first + count; ++piece) {
        const float x = static_cast<float>(piece->image->getOriginX());
        const float y = static_cast<float>(piece->image->getOriginY() - bottom);
        ItemRender* mesh = ItemRender::create();
        if (!mesh)
            return;
        mesh->setParam(piece->column, piece->row, gridSize, picture.get());
        mesh->setPosition(x + cellWidth, y + cellHeight);
        meshes.push_back(mesh);
        std::vector<Vec2> outline;
        for (int k = 0; k < mesh->getVertexCount(); ++k) {
            const Vec3& corner = mesh->getVertices()[k].position;
            outline.emplace_back(corner.x + cellWidth, corner.y + cellHeight);
        }
        outlines.push_back(std::move(outline));

        // Every mask sits on the midpoint of its side, one cell in size. Top and bottom are
        // turned a quarter clockwise and scaled first, so the turned diamond is again one cell
        // wide and high.
        struct Placement {
            const Edge& edge;
            Vec2 at;
            bool turned;
        };
        for (const Placement& place :
             {Placement{piece->left, {cellWidth / 2, cellHeight}, false},
              Placement{piece->right, {cellWidth / 2 + cellWidth, cellHeight}, false},
              Placement{piece->top, {cellWidth, cellHeight / 2 + cellHeight}, true},
              Placement{piece->bottom, {cellWidth, cellHeight / 2}, true}}) {
            if (!place.edge.mask)
                continue;  // a flat side draws nothing
            AlphaItemRender* mask = AlphaItemRender::create();
            if (!mask)
                return;
            mask->setEdge(place.edge);
            mask->setContentSize(cell);
            mask->setPosition(x + place.at.x, y + place.at.y);
            if (place.turned) {
                mask->setRotation(90.0f);
                mask->setScale(cellHeight / cellWidth, cellWidth / cellHeight);
            }
            const BlendFunc blend = AlphaItemRender::blendForKind(place.edge.kind);
            (blend == keep ? keeping : blend == erase ? erasing : others).push_back(mask);
        }
    }
    renderer->pushTarget(pixelTarget(pageFramebuffer, width, height, true));
    for (ItemRender* mesh : meshes) mesh->visit(renderer, Mat4::identity());
    for (const auto* group : {&keeping, &erasing, &others}) {
        for (AlphaItemRender* mask : *group) mask->visit(renderer, Mat4::identity());
    }
    // Runs the queued drawing at once: the shapes are complete before the rims read them.
    renderer->popTarget();

    // ---- rims: from the shape page into the images, all in one pass ---------------------------
    renderer->pushTarget(
        pixelTarget(first->image->getFramebuffer(), width, target->getPixelHeight(), false));
    for (size_t i = 0; i < count; ++i) {
        const RenderTexture* image = first[i].image.get();
        StrokeRender* rim = StrokeRender::create(page);
        if (!rim)
            break;
        rim->setSourceRect(Rect(static_cast<float>(image->getOriginX()),
                                static_cast<float>(image->getOriginY() - bottom),
                                static_cast<float>(imageWidth), static_cast<float>(imageHeight)));
        rim->setOutline(std::move(outlines[i]));
        rim->setPosition(static_cast<float>(image->getOriginX()),
                         static_cast<float>(image->getOriginY()));
        rim->visit(renderer, Mat4::identity());
    }
    renderer->popTarget();
}
