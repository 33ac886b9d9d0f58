#pragma once
// Render textures of one size laid out side by side in shared pages. Each page is one GL texture,
// so the quads showing its render textures share a texture and the renderer draws consecutive
// ones in a single call: a board of 900 piece images costs one draw call per page, not 900.
//
// A page is a grid of slots with a transparent gutter of kGutter pixels between neighbours, so
// smooth sampling at a slot's border never picks up its neighbour. Slots are handed out in order
// and never reused; a page lives as long as the atlas or any of its render textures does. The
// texture of the page released last is kept (in the texture cache) for the next page of its size.
// A render texture in a page must not be drawn from while it is drawn into, like any other.

#include "engine/base/RefCounted.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture;

class RenderTextureAtlas : public RefCounted {
public:
    static constexpr int kGutter = 2;
    // The largest page side in pixels (smaller if GL allows less).
    static constexpr int kMaxPageSide = 4096;

    // An atlas for render textures of `width` x `height` pixels; pages are sized for `expected`
    // of them (more are served by further pages). Null (logged) when the size is not positive or
    // one render texture would not fit a page.
    static RenderTextureAtlas* create(int width, int height, int expected);

    // A transparent-black render texture in the next free slot, handed to the autorelease pool;
    // null (logged) when GL cannot make a new page.
    // With `clearNewPage` false, a page opened for it is not cleared (a spare page still holds
    // its old pictures): for a caller that clears the whole page in its first pass into it, which
    // costs the GPU less than a clear of its own. That caller must clear the whole page (seen as
    // getPageCount going up) before anything else draws into it or shows it.
    RenderTexture* createRenderTexture(bool clearNewPage = true);

    int getSlotWidth() const { return slotWidth; }
    int getSlotHeight() const { return slotHeight; }
    // Pages made so far.
    int getPageCount() const { return pageCount; }

    RenderTextureAtlas(int width, int height, int expected, int maxSide);
    ~RenderTextureAtlas() override;

private:
    class Page;

    bool openPage(bool clear);

    int slotWidth;
    int slotHeight;
    int expected;
    int maxColumns;
    int maxRows;
    int handedOut = 0;
    int pageCount = 0;
    RefPtr<Page> current;
    int currentColumns = 0;
    int currentRows = 0;
    int nextSlot = 0;
};

}  // namespace engine
