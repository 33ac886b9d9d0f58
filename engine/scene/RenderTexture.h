#pragma once
// A node that owns an offscreen picture. Between `begin` and `end`, every command submitted
// (by visiting nodes with the identity transform, in the picture's pixels, y up) is drawn into
// the picture; `end` draws them right away, so the picture is complete when it returns.
// The node shows the picture through its sprite, anchored at its centre.
// The picture is either a texture of its own or a slot of a `RenderTextureAtlas` page, a
// rectangle of a texture shared with other render textures of the same size (so the quads that
// show them can be drawn in one call); both behave alike.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    // A transparent-black picture of `width` x `height` pixels; null when GL refuses the size.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Starts drawing into the picture, clearing it first to the given colour.
    void beginWithClear(float r, float g, float b, float a);
    // Starts drawing into the picture and keeps what it holds.
    void begin();
    // Draws what was submitted since `begin` into the picture.
    void end();

    Sprite* getSprite() const { return sprite.get(); }
    // The texture holding the picture: its own, or the atlas page it is a slot of.
    Texture* getTexture() const { return texture.get(); }
    int getPixelWidth() const { return pixelWidth; }
    int getPixelHeight() const { return pixelHeight; }
    // Where the picture lies in its texture, in pixels from the texture's first row and column.
    int getOriginX() const { return originX; }
    int getOriginY() const { return originY; }
    // The framebuffer that draws into the texture (shared by the slots of one atlas page).
    unsigned getFramebuffer() const { return framebuffer; }

    // The picture's pixels, straight RGBA as stored (premultiplied), first row = bottom row.
    std::vector<uint8_t> readPixels() const;
    // Writes the picture as a PNG, top row first; false (logged) on failure.
    [[nodiscard]] bool saveToFile(const std::string& path) const;

    void visit(Renderer* renderer, const Mat4& parentTransform) override;

    RenderTexture() = default;

private:
    friend class RenderTextureAtlas;

    bool initWithSize(int width, int height);
    // A slot of a shared page: `owner` keeps the page's texture and framebuffer alive.
    void initInSlot(RefCounted* owner, Texture* pageTexture, unsigned pageFramebuffer, int x, int y,
                    int width, int height);
    void showPicture();
    void startTarget(bool clear, FloatColor clearColor);

    RefPtr<Texture> texture;
    RefPtr<Sprite> sprite;
    RefPtr<RefCounted> page;  // set for atlas slots, which do not own their framebuffer
    unsigned framebuffer = 0;
    int originX = 0;
    int originY = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool drawing = false;
};

// A framebuffer drawing into `texture`, cleared to transparent black unless `clear` is false; 0
// (logged) when GL cannot draw into it.
unsigned createFramebufferFor(Texture* texture, bool clear = true);
// Deletes a framebuffer made by createFramebufferFor (its texture stays).
void deleteFramebuffer(unsigned framebuffer);

// The RGBA pixels of a rectangle of `framebuffer` (0 for the screen), in pixels from its bottom
// left, first row first.
std::vector<uint8_t> readFramebufferPixels(unsigned framebuffer, int x, int y, int width,
                                           int height);

// The pixels of any texture, read through a framebuffer made for the moment: RGBA as stored
// (premultiplied), first row first. Empty (logged) when GL cannot draw into the texture.
std::vector<uint8_t> readTexturePixels(Texture* texture);

// Writes straight RGBA rows (first row = bottom) as a PNG with the top row first.
[[nodiscard]] bool savePixelsAsPng(const std::vector<uint8_t>& bottomUpRgba, int width, int height,
                                   const std::string& path);

}  // namespace engine
