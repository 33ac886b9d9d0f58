#include "engine/scene/RenderTextureAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/RenderTexture.h"

namespace engine {

namespace {

// The texture cache key of the spare page: the texture of the page released last, kept for the
// next page of the same size. Making a page of several megabytes is mostly the driver clearing
// fresh memory and the page faults on it; a new board of the same cut (replay, next picture of
// the same size) takes the spare instead.
constexpr const char* kSparePageKey = "engine/spare-atlas-page";

long pixelsOf(const Texture* texture) {
    return static_cast<long>(texture->getPixelWidth()) * texture->getPixelHeight();
}

// A texture of `width` x `height` pixels for a page: the spare one when it has that size, else a
// new one. A spare of another size is let go first, so that the two are never held at once.
Texture* pageTexture(int width, int height) {
    TextureCache* cache = nodeServices().textureCache;
    if (cache) {
        RefPtr<Texture> spare(cache->findTexture(kSparePageKey));
        if (spare) {
            cache->removeTextureForKey(kSparePageKey);
            if (spare->getPixelWidth() == width && spare->getPixelHeight() == height &&
                spare->getReferenceCount() == 1) {
                spare->setLinearFiltering();
                spare->retain();
                spare->autorelease();
                return spare.get();
            }
        }
    }
    return Texture::createEmpty(width, height);
}

}  // namespace

// One shared texture and the framebuffer that draws into it.
class RenderTextureAtlas::Page : public RefCounted {
public:
    Page(Texture* textureIn, unsigned framebufferIn)
        : texture(textureIn), framebuffer(framebufferIn) {}
    ~Page() override {
        deleteFramebuffer(framebuffer);
        // Shown nowhere any more: kept as the spare page, unless the spare is larger (of the
        // pages of one board, the first made is the largest, and the next board makes it first).
        TextureCache* cache = nodeServices().textureCache;
        if (!cache || !texture || texture->getReferenceCount() != 1)
            return;
        const Texture* spare = cache->findTexture(kSparePageKey);
        if (!spare || pixelsOf(spare) <= pixelsOf(texture.get()))
            cache->addTexture(kSparePageKey, texture.get());
    }

    RefPtr<Texture> texture;
    unsigned framebuffer;
};

RenderTextureAtlas* RenderTextureAtlas::create(int width, int height, int expected) {
    GLint glMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    const int maxSide = std::min<int>(kMaxPageSide, glMax);
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        ENGINE_LOG_WARN("render",
                        "no atlas for render textures of %d x %d pixels (a page is "
                        "at most %d pixels wide)",
                        width, height, maxSide);
        return nullptr;
    }
    return makeAutoreleased<RenderTextureAtlas>(width, height, std::max(1, expected), maxSide);
}

RenderTextureAtlas::RenderTextureAtlas(int width, int height, int expectedIn, int maxSide)
    : slotWidth(width),
      slotHeight(height),
      expected(expectedIn),
      maxColumns((maxSide + kGutter) / (width + kGutter)),
      maxRows((maxSide + kGutter) / (height + kGutter)) {}

RenderTextureAtlas::~RenderTextureAtlas() = default;

bool RenderTextureAtlas::openPage(bool clear) {
    // Size the page for what is still expected (for as many again once that is used up), as
    // square as the slots allow.
    const int wanted = handedOut < expected ? expected - handedOut : expected;
    int columns = 1;
    while (columns < maxColumns && columns * columns < wanted) ++columns;
    int rows = std::min(maxRows, (wanted + columns - 1) / columns);
    if (rows < 1)
        rows = 1;
    const int pageWidth = columns * slotWidth + (columns - 1) * kGutter;
    const int pageHeight = rows * slotHeight + (rows - 1) * kGutter;
    RefPtr<Texture> texture(pageTexture(pageWidth, pageHeight));
    if (!texture)
        return false;
    const unsigned framebuffer = createFramebufferFor(texture.get(), clear);
    if (!framebuffer)
        return false;
    Page* page = new Page(texture.get(), framebuffer);
    current = page;
    page->release();  // `current` holds it
    currentColumns = columns;
    currentRows = rows;
    nextSlot = 0;
    ++pageCount;
    return true;
}

RenderTexture* RenderTextureAtlas::createRenderTexture(bool clearNewPage) {
    if (!current || nextSlot == currentColumns * currentRows) {
        if (!openPage(clearNewPage))
            return nullptr;
    }
    const int column = nextSlot % currentColumns;
    const int row = nextSlot / currentColumns;
    ++nextSlot;
    ++handedOut;
    RenderTexture* node = makeAutoreleased<RenderTexture>();
    node->initInSlot(current.get(), current->texture.get(), current->framebuffer,
                     column * (slotWidth + kGutter), row * (slotHeight + kGutter), slotWidth,
                     slotHeight);
    return node;
}

}  // namespace engine
